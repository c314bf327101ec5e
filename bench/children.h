// The processes the benchmark driver starts: the measured programs, a process
// that keeps a core busy, and the virtual X server.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/driver.h"
#include "testsupport/xvfb.h"

namespace bench {

inline std::string g_log;       // standard error of every child
inline std::string g_display;   // the virtual X server
inline pid_t g_screenPid = -1;  // its process

// Children still running, ended if the driver itself is stopped.
void Track(pid_t pid);
void Untrack(pid_t pid);
void EndChildrenAndExit(int signal);

using Env = std::vector<std::pair<std::string, std::string>>;

class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Kill(); }

    // Starts `path` with `args`; with `stamp`, the moment of the exec is
    // passed as --t0=NANOSECONDS (CLOCK_MONOTONIC) for the probe.
    bool Start(const std::string& path, const std::vector<std::string>& args, const Env& env,
               bool stamp) {
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
            return false;
        }
        // Everything the child needs is made before the fork, so that the
        // moment stamped is right before the exec.
        std::vector<std::string> words{path};
        words.insert(words.end(), args.begin(), args.end());
        char stampWord[64] = "--t0=0";
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        if (stamp) {
            argv.push_back(stampWord);
        }
        argv.push_back(nullptr);

        startedAt_ = Mono();
        const pid_t pid = fork();
        if (pid < 0) {
            return false;
        }
        if (pid == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            const int log = open(g_log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            if (log >= 0) {
                dup2(log, STDERR_FILENO);
            }
            for (const auto& [name, value] : env) {
                setenv(name.c_str(), value.c_str(), 1);
            }
            if (stamp) {
                std::snprintf(stampWord, sizeof stampWord, "--t0=%lld", Mono());
            }
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        pid_ = pid;
        Track(pid);
        close(toChild[0]);
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
        return true;
    }

    pid_t Pid() const { return pid_; }
    long long StartedAt() const { return startedAt_; }

    bool Send(const std::string& line) {
        const std::string out = line + "\n";
        return in_ >= 0 && write(in_, out.data(), out.size()) == static_cast<ssize_t>(out.size());
    }

    // The next line the child prints, or nothing after `seconds`.
    std::optional<std::string> ReadLine(double seconds) {
        const long long deadline = Mono() + static_cast<long long>(seconds * 1e9);
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const long long left = deadline - Mono();
            if (left <= 0 || out_ < 0) {
                return std::nullopt;
            }
            pollfd fd{out_, POLLIN, 0};
            const int ready = poll(&fd, 1, static_cast<int>(left / 1'000'000 + 1));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return std::nullopt;
            }
            char chunk[512];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // The next line that starts with `verb`, skipping others.
    std::optional<std::map<std::string, std::string>> Expect(const std::string& verb,
                                                             double seconds) {
        const long long deadline = Mono() + static_cast<long long>(seconds * 1e9);
        for (;;) {
            const double left = static_cast<double>(deadline - Mono()) / 1e9;
            const std::optional<std::string> line = ReadLine(std::max(left, 0.0));
            if (!line) {
                return std::nullopt;
            }
            auto fields = Fields(*line);
            if (fields[""] == verb) {
                return fields;
            }
        }
    }

    // Waits for the child to end; ends it after `seconds`. Its exit code, or -1.
    int Finish(double seconds) {
        if (pid_ <= 0) {
            return -1;
        }
        const long long deadline = Mono() + static_cast<long long>(seconds * 1e9);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Mono() > deadline) {
                Kill();
                return -1;
            }
            Sleep(0.01);
        }
        Untrack(pid_);
        pid_ = -1;
        Close();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Asks the probe to end the program, and waits for it.
    int Quit() {
        Send("quit");
        return Finish(10);
    }

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            Untrack(pid_);
            pid_ = -1;
        }
        Close();
    }

  private:
    void Close() {
        if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
        if (out_ >= 0) {
            close(out_);
            out_ = -1;
        }
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    long long startedAt_ = 0;
    std::string buffer_;
};

// A process that keeps one core busy until it is ended.
class BusyCore {
  public:
    BusyCore() {
        pid_ = fork();
        if (pid_ == 0) {
            volatile unsigned long spin = 0;
            for (;;) {
                spin = spin + 1;
            }
        }
        if (pid_ > 0) {
            Track(pid_);
        }
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;
    ~BusyCore() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            Untrack(pid_);
        }
    }

  private:
    pid_t pid_ = -1;
};

// The virtual X server on which the windows are shown.
class VirtualScreen {
  public:
    bool Start() {
        const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
        if (!server_.Start(KENMEI_BENCH_XVFB, size, {"-br"}, g_log)) {
            return false;
        }
        Track(server_.Pid());
        g_display = server_.Display();
        g_screenPid = server_.Pid();
        return true;
    }
    ~VirtualScreen() {
        const pid_t pid = server_.Pid();
        server_.Stop();
        if (pid > 0) {
            Untrack(pid);
        }
    }

  private:
    VirtualX server_;
};

inline Env OnScreen() {
    return {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", g_display}};
}

// Qt's offscreen platform with one screen as large as the virtual X
// server's: on its default 800 x 600 screen the window would be made
// narrower, and a scroll bar would come and go with the silhouette view.
inline Env Offscreen() {
    return {{"QT_QPA_PLATFORM", std::string("offscreen:configfile=") + KENMEI_BENCH_SCREEN}};
}
}  // namespace bench
