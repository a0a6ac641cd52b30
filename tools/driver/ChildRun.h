#pragma once
// Runs the driver's own executable again as a fresh process, so that each
// measure starts from a cold process of its own, and reads back the figures
// it prints: lines "figure NAME VALUE" on its standard output.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace childrun {

// The variable through which a child learns when it was launched: the
// monotonic clock, in nanoseconds, just before the exec.
constexpr const char *LaunchVariable = "RD_LAUNCH_NS";

inline long long MonotonicNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Milliseconds from the launch to now, in a child; < 0 when not launched
// by Run.
inline double MsSinceLaunch()
{
    const char *text = std::getenv(LaunchVariable);
    if (!text || !*text)
        return -1;
    return (MonotonicNs() - std::atoll(text)) / 1e6;
}

inline void PrintFigure(FILE *out, const char *name, double value)
{
    std::fprintf(out, "figure %s %.6f\n", name, value);
    std::fflush(out);
}

struct Result {
    int exitCode = -1;
    std::map<std::string, double> figures;
    std::string otherOutput; // every other line, to show when it failed
};

// Runs this executable with args; its standard error passes through.
inline Result Run(const std::vector<std::string> &args)
{
    Result result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char *> argv;
        char path[4096] = {};
        if (readlink("/proc/self/exe", path, sizeof path - 1) <= 0)
            _exit(127);
        std::string self = path;
        argv.push_back(self.data());
        std::vector<std::string> copies = args;
        for (std::string &arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        setenv(LaunchVariable, std::to_string(MonotonicNs()).c_str(), 1);
        execv(self.c_str(), argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return result;
    }
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        char name[128];
        double value = 0;
        if (std::sscanf(line.c_str(), "figure %127s %lf", name, &value) == 2)
            result.figures[name] = value;
        else
            result.otherOutput += line + "\n";
        start = end + 1;
    }
    return result;
}

// A figure of a result, or -1 when the child did not print it.
inline double Figure(const Result &result, const std::string &name)
{
    auto found = result.figures.find(name);
    return found == result.figures.end() ? -1 : found->second;
}

} // namespace childrun
