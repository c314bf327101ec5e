// The virtual X server of the C++ tests and of the benchmark driver, started
// through scripts/harness/xvfb.sh as the shell scripts and the Python harness
// start theirs. It lives beside tests/ and bench/, not in either, so that both
// include it and neither reaches into the other; nothing that ships includes it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

class VirtualX {
  public:
    VirtualX() = default;
    VirtualX(const VirtualX&) = delete;
    VirtualX& operator=(const VirtualX&) = delete;
    ~VirtualX() { Stop(); }

    // Starts the server through `script` (xvfb.sh) at `size` ("WIDTHxHEIGHT")
    // with the server's `options`, its output appended to `log` (or thrown
    // away), and waits for the display number the server picks. The process
    // is the server's, and it dies with this one however this one ends (an
    // abort, CTest's timeout): the kernel sends it SIGKILL when its parent goes.
    bool Start(const char* script, const std::string& size,
               const std::vector<std::string>& options = {}, const std::string& log = {}) {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        const std::string fd = std::to_string(fds[1]);
        std::vector<const char*> argv{script, fd.c_str(), size.c_str()};
        for (const std::string& option : options) {
            argv.push_back(option.c_str());
        }
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) {
                _exit(127);  // the parent ended before the signal was set
            }
            close(fds[0]);
            const int out = log.empty() ? open("/dev/null", O_WRONLY)
                                        : open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            if (out >= 0) {
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
            }
            // The script becomes the server.
            execv(script, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        pollfd in{fds[0], POLLIN, 0};
        while (poll(&in, 1, 20'000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            return false;
        }
        display_ = ":" + number;
        return true;
    }

    // Ends the server and waits for it.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        display_.clear();
    }

    pid_t Pid() const { return pid_; }
    const std::string& Display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};
