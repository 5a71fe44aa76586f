// The command line of pointwright's commands: options in "--name value" or "--name=value"
// form, flags, and positional arguments, checked against what the command accepts.
#ifndef POINTWRIGHT_COMMAND_LINE_H
#define POINTWRIGHT_COMMAND_LINE_H

#include <string>
#include <utility>
#include <vector>

namespace pointwright {

// A mistake in how pointwright was called (exit status 2), as opposed to bad input files.
struct UsageError {
    std::string message;
};

struct OptionSpec {
    std::string name;  // "--output"
    std::string alias; // "-o", or empty
    bool takesValue;   // false for a flag
    bool repeatable;   // may be given more than once (--cursor)
};

struct CommandLine {
    // In the order given, each under its spec's name (an alias is reported as its name); a
    // flag has an empty value.
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> positional;
    bool help = false; // -h or --help was given

    bool has(const std::string &name) const;
    // The value of a single-value option, or fallback when it was not given.
    std::string value(const std::string &name, const std::string &fallback = "") const;
};

// Reads arguments from first on. "--" makes every later argument positional. Fails on an
// unknown option (suggesting the nearest known one), a missing value, a value given to a
// flag and a single-value option given twice.
CommandLine ParseCommandLine(const std::vector<std::string> &arguments, size_t first,
                             const std::vector<OptionSpec> &specs);

} // namespace pointwright

#endif
