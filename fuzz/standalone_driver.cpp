// Runs a fuzz target where libFuzzer has no runtime (the Windows build under
// Wine): every input of the given corpus folders first, then random
// mutations of them for the given number of seconds. Not coverage guided,
// so it finds less than libFuzzer does; a failed property aborts, and the
// input that did it is written to "crash-input" in the current folder.
//   driver SECONDS SEED CORPUS_DIR...
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size);

namespace {

// The input being run, for the abort handler to save; the handler can reach
// nothing else.
const std::string* running_input = nullptr;

extern "C" void save_running_input(int) {
    if (running_input) {
        if (std::FILE* out = std::fopen("crash-input", "wb")) {
            std::fwrite(running_input->data(), 1, running_input->size(), out);
            std::fclose(out);
        }
    }
    std::_Exit(1);
}

void run(const std::string& input) {
    running_input = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const unsigned char*>(input.data()), input.size());
    running_input = nullptr;
}

// Byte sequences that sit at the edges of the encodings.
const std::vector<std::string> interesting = {
    "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5", "\xED\xA0\x80", "\xED\xBF\xBF",
    "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xC0\xAF", "\x00\xD8",
    "\x00\xDC", "\x3C\xD8\xB5\xDF", std::string(1, '\0'), "\xFF\xFE"};

std::string mutate(std::string input, std::mt19937& rng) {
    std::uniform_int_distribution<int> op(0, 4);
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        const std::size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
        switch (op(rng)) {
        case 0:
            input.insert(at, 1, static_cast<char>(rng()));
            break;
        case 1:
            if (!input.empty()) input.erase(at % input.size(), 1 + rng() % 3);
            break;
        case 2:
            if (!input.empty()) input[at % input.size()] = static_cast<char>(rng());
            break;
        case 3:
            input.insert(at, interesting[rng() % interesting.size()]);
            break;
        default:
            if (!input.empty()) input.insert(at, input.substr(rng() % input.size(), 1 + rng() % 8));
            break;
        }
    }
    if (input.size() > 4096) input.resize(4096);
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS SEED [CORPUS_DIR...]\n", argv[0]);
        return 2;
    }
    const auto seconds = std::chrono::seconds(std::atoi(argv[1]));
    std::mt19937 rng(static_cast<std::mt19937::result_type>(std::strtoul(argv[2], nullptr, 10)));
    std::signal(SIGABRT, save_running_input);

    std::vector<std::string> corpus = interesting;
    for (int i = 3; i < argc; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            std::ifstream in(entry.path(), std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    for (const auto& input : corpus) run(input);

    std::size_t executions = corpus.size();
    const auto end = std::chrono::steady_clock::now() + seconds;
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 256; ++i, ++executions) {
            std::string input = mutate(corpus[rng() % corpus.size()], rng);
            run(input);
            if (rng() % 64 == 0 && corpus.size() < 4096) corpus.push_back(std::move(input));
        }
    }
    std::printf("%zu executions, no property failed\n", executions);
    return 0;
}
