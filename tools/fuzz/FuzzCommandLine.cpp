// The command line as the entry function reads it: the input's zero bytes
// separate the arguments that follow the program's name. A line to run
// must hold a scale the display takes, and the same choices written out
// plainly must read back the same; a mistake must say what is wrong; the
// texts the program answers with are made. Each argument is also read as
// the scale variable's text.

#include "shell/CommandLine.h"
#include "shell/DisplayGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t MaxArguments = 64;

std::vector<std::string> Arguments(const uint8_t *data, size_t size)
{
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start <= size && arguments.size() < MaxArguments) {
        size_t end = start;
        while (end < size && data[end] != 0)
            ++end;
        arguments.emplace_back(reinterpret_cast<const char *>(data) + start, end - start);
        start = end + 1;
    }
    return arguments;
}

CommandLine Parse(const std::vector<std::string> &arguments)
{
    std::vector<const char *> argv = {ProgramName};
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return ParseCommandLine(int(argv.size() - 1), argv.data());
}

// The same choices as a plain command line.
std::vector<std::string> Plainly(const CommandLine &line)
{
    std::vector<std::string> arguments;
    if (line.fullScreen)
        arguments.emplace_back(*line.fullScreen ? "--fullscreen" : "--window");
    if (line.scale != 0) {
        arguments.emplace_back("--scale");
        arguments.push_back(std::to_string(line.scale));
    }
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<std::string> arguments = Arguments(data, size);
    for (const std::string &argument : arguments) {
        const int scale = ParseScaleText(argument.c_str());
        if (scale < 0 || scale > MaxDisplayScale)
            __builtin_trap();
    }
    const CommandLine line = Parse(arguments);
    switch (line.action) {
    case CommandLine::Action::Run: {
        if (line.scale < 0 || line.scale > MaxDisplayScale || !line.error.empty())
            __builtin_trap();
        const CommandLine again = Parse(Plainly(line));
        if (again.action != CommandLine::Action::Run || again.scale != line.scale
            || again.fullScreen != line.fullScreen)
            __builtin_trap();
        break;
    }
    case CommandLine::Action::Error:
        if (line.error.empty() || ErrorText(line.error).find(line.error) == std::string::npos)
            __builtin_trap();
        break;
    case CommandLine::Action::Help:
        if (HelpText("/tmp/").empty())
            __builtin_trap();
        break;
    case CommandLine::Action::Version:
        if (VersionText().empty())
            __builtin_trap();
        break;
    }
    return 0;
}
