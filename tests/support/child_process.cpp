/*
 * Runs test bodies in forked children and brings the text of each back over a pipe of its own. The
 * parent reads a pipe to its end first, and only then reaps the child and judges its exit status.
 * Whatever a body changes in its own process, such as the user in become_nobody, ends with that
 * child.
 */
#include "support/child_process.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace orvane::test {

std::string in_child(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        try {
            out = body();
        } catch (const std::exception& e) {
            // A std::exception travels back as ordinary text with exit status 0, so the result
            // begins with "unexpected: " and not with "child failed: ".
            out = std::string("unexpected: ") + e.what();
        }
        const ssize_t n = ::write(fds[1], out.data(), out.size());
        ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string got;
    char buf[512];
    // Reading before waitpid lets a child whose text is larger than the pipe finish its write;
    // waiting first would block both sides.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + got;
    return got;
}

std::vector<std::string> in_children(const std::vector<std::function<std::string()>>& bodies) {
    struct Child {
        pid_t pid = -1;
        int out = -1;
    };
    std::vector<Child> children;
    std::vector<std::string> results(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        int fds[2];
        if (::pipe(fds) != 0) {
            results[i] = "pipe failed";
            // The placeholder with pid -1 keeps children[i] in step with bodies[i]; the collecting
            // loop skips it and leaves "pipe failed" in place.
            children.push_back({});
            continue;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The other children's pipes are not this child's to hold open.
            for (const Child& other : children) {
                if (other.out >= 0) ::close(other.out);
            }
            ::close(fds[0]);
            std::string out;
            try {
                out = bodies[i]();
            } catch (const std::exception& e) {
                out = std::string("unexpected: ") + e.what();
            }
            const ssize_t n = ::write(fds[1], out.data(), out.size());
            ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
        }
        ::close(fds[1]);
        children.push_back({pid, fds[0]});
    }
    // The parent closed each write end before the next fork, so no later child holds a copy that
    // would delay end of file here.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].pid < 0) continue;
        std::string got;
        char buf[512];
        for (ssize_t n; (n = ::read(children[i].out, buf, sizeof buf)) > 0;) {
            got.append(buf, static_cast<std::size_t>(n));
        }
        ::close(children[i].out);
        int status = 0;
        ::waitpid(children[i].pid, &status, 0);
        results[i] = (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ? "child failed: " + got : got;
    }
    return results;
}

std::string become_nobody() {
    if (::geteuid() != 0) return "skip: not running as root";
    const passwd* pw = ::getpwnam("nobody");
    if (!pw) return "skip: no user \"nobody\"";
    // Groups go first and the user last: after setuid the process no longer has the right to
    // change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) {
        return "skip: setuid to nobody refused";
    }
    return {};
}

}  // namespace orvane::test
