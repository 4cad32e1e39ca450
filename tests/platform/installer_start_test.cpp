// Checking a downloaded installer's signature and handing it to the shell.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "win_test_util.h"

#include <wincrypt.h>

namespace platform = orvane::platform;
using orvane::test::TempDir;

namespace {

// A copy of the window-less test program that leaves "<path>.ran" when run.
std::string copy_marking_program(const std::string& to) {
    std::filesystem::copy_file(orvane::to_path(orvane::test::exe_dir() + "\\orvane_mark_self.exe"),
                               orvane::to_path(to));
    return to;
}

bool wait_for_file(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (orvane::test::file_exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(OpenWithDefaultApp, StartsAProgramWhosePathHasBlanksAndAccents) {
    TempDir dir;
    const std::string installer = copy_marking_program(dir / "instalación de prueba.exe");
    platform::open_with_default_app(installer);
    EXPECT_TRUE(wait_for_file(installer + ".ran"));
}

TEST(OpenWithDefaultApp, MissingFileIsAnError) {
    TempDir dir;
    EXPECT_THROW(platform::open_with_default_app(dir / "talvik_setup.exe"), platform::SystemError);
}

TEST(VerifyCodeSignature, UnsignedProgramIsRefusedWithTheReason) {
    TempDir dir;
    const std::string installer = copy_marking_program(dir / "setup_2.3.exe");
    try {
        platform::verify_code_signature(installer, "CN=Orvane Media");
        FAIL() << "an unsigned program passed the check";
    } catch (const platform::SystemError& e) {
        EXPECT_GT(std::string(e.what()).size(), std::string("la firma digital no es válida: ").size())
            << e.what();
    }
    // Nothing of the check is left holding the file.
    EXPECT_TRUE(std::filesystem::remove(orvane::to_path(installer)));
}

TEST(VerifyCodeSignature, MissingFileOrNoPublisherIsRefused) {
    TempDir dir;
    EXPECT_THROW(platform::verify_code_signature(dir / "setup_2.3.exe", "CN=Orvane Media"),
                 platform::SystemError);
    const std::string installer = copy_marking_program(dir / "setup_2.3.exe");
    EXPECT_THROW(platform::verify_code_signature(installer, ""), platform::SystemError);
}

// The subject of the fixtures' signing certificate, as Windows shows it.
constexpr const char* PUBLISHER = "CN=Orvane Media, O=Orvane Media, L=Madrid, C=ES";

// Programs signed by a test certificate authority that the tests trust for
// as long as they run (in the test run's own Wine prefix).
class SignedInstaller : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string der = orvane::test::read_file(signing_dir() + "\\ca.der");
        ASSERT_FALSE(der.empty());
        HCERTSTORE root = ::CertOpenSystemStoreW(0, L"ROOT");
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(::CertAddEncodedCertificateToStore(
            root, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
            static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &trusted_root_));
        ::CertCloseStore(root, 0);
    }
    static void TearDownTestSuite() {
        // Deleting frees the context as well.
        if (trusted_root_) ::CertDeleteCertificateFromStore(trusted_root_);
        trusted_root_ = nullptr;
    }
    static std::string signing_dir() { return orvane::test::exe_dir() + "\\signing"; }

    std::string copy_fixture(const char* name, const std::string& to) {
        std::filesystem::copy_file(orvane::to_path(signing_dir() + "\\" + name), orvane::to_path(to));
        return to;
    }
    TempDir dir_;
    static inline PCCERT_CONTEXT trusted_root_ = nullptr;
};

DWORD open_for_writing_error(const std::string& path) {
    HANDLE h = ::CreateFileW(platform::widen(path).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
    ::CloseHandle(h);
    return ERROR_SUCCESS;
}

TEST_F(SignedInstaller, PublishersProgramPassesAndCannotBeSwappedBeforeItStarts) {
    const std::string installer = copy_fixture("signed.exe", dir_ / "setup_2.3.exe");
    auto held = platform::verify_code_signature(installer, PUBLISHER);
    ASSERT_TRUE(held);

    EXPECT_EQ(open_for_writing_error(installer), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(::MoveFileExW(platform::widen(installer).c_str(),
                               platform::widen(dir_ / "otro.exe").c_str(), 0));
    EXPECT_FALSE(::DeleteFileW(platform::widen(installer).c_str()));
    held.reset();
    EXPECT_EQ(open_for_writing_error(installer), static_cast<DWORD>(ERROR_SUCCESS));

    // Held as it is, the file can still be started. Checked last: the started
    // program holds its own file for as long as it runs, which may outlast
    // its mark.
    held = platform::verify_code_signature(installer, PUBLISHER);
    ASSERT_TRUE(held);
    platform::open_with_default_app(installer);
    EXPECT_TRUE(wait_for_file(installer + ".ran"));
}

struct Refusal {
    const char* fixture;
    const char* publisher;
    const char* reason_holds;  // a piece of the reason, or "" for any reason
};

class SignatureRefused : public SignedInstaller, public testing::WithParamInterface<Refusal> {};

TEST_P(SignatureRefused, IsReportedAndLeavesTheFileFree) {
    const std::string installer = copy_fixture(GetParam().fixture, dir_ / "talvik_setup.exe");
    try {
        platform::verify_code_signature(installer, GetParam().publisher);
        FAIL() << GetParam().fixture << " passed for " << GetParam().publisher;
    } catch (const platform::SystemError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason_holds), std::string::npos) << e.what();
    }
    EXPECT_EQ(open_for_writing_error(installer), static_cast<DWORD>(ERROR_SUCCESS));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureRefused,
    testing::Values(
        Refusal{"other.exe", PUBLISHER, "CN=Otro Editor, O=Otro Editor, C=ES"},
        Refusal{"tampered.exe", PUBLISHER, "la firma digital no es válida"},
        // The comparison is exact: neither a part of the subject nor another
        // spelling of it will do.
        Refusal{"signed.exe", "CN=Orvane Media", "CN=Orvane Media, O=Orvane Media, L=Madrid, C=ES"},
        Refusal{"signed.exe", "cn=orvane media, o=orvane media, l=madrid, c=es", "no por el editor"}));

}  // namespace
