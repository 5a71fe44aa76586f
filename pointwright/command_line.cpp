/*
 * Parses a command's arguments against its option specs into an ordered list of options, the
 * positional arguments and a help flag, throwing UsageError for anything the specs do not allow.
 * has and value then search that list and return the first match.
 */
#include "pointwright/command_line.h"

#include "pointwright/text.h"

namespace pointwright {

namespace {

// An alias resolves to its spec, and the spec's name is what gets recorded, so an alias and its
// name count as one option.
const OptionSpec *FindSpec(const std::vector<OptionSpec> &specs, const std::string &name) {
    for (const OptionSpec &spec : specs)
        if (spec.name == name || (!spec.alias.empty() && spec.alias == name))
            return &spec;
    return nullptr;
}

} // namespace

bool CommandLine::has(const std::string &name) const {
    for (const auto &option : options)
        if (option.first == name)
            return true;
    return false;
}

std::string CommandLine::value(const std::string &name, const std::string &fallback) const {
    for (const auto &option : options)
        if (option.first == name)
            return option.second;
    return fallback;
}

CommandLine ParseCommandLine(const std::vector<std::string> &arguments, size_t first,
                             const std::vector<OptionSpec> &specs) {
    CommandLine line;
    bool optionsEnded = false;
    for (size_t i = first; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // A lone "-" is too short to be an option and is kept as a positional argument.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            line.help = true;
            continue;
        }
        // Splitting at the first '=' lets "--output=a=b.exe" keep "a=b.exe" as its value.
        size_t equals = argument.find('=');
        bool inlineValue = equals != std::string::npos;
        std::string name = inlineValue ? argument.substr(0, equals) : argument;
        const OptionSpec *spec = FindSpec(specs, name);
        if (!spec) {
            std::vector<std::string> names = {"--help"};
            for (const OptionSpec &known : specs)
                names.push_back(known.name);
            throw UsageError{"unknown option '" + name + "'" + DidYouMean(name, names)};
        }
        std::string value;
        if (!spec->takesValue) {
            if (inlineValue)
                throw UsageError{name + " takes no value"};
        } else if (inlineValue) {
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 >= arguments.size())
                throw UsageError{name + " needs a value"};
            // The next argument is taken as the value even when it starts with '-'.
            value = arguments[++i];
        }
        // Checked against the canonical name: when -o is an alias of --output, "-o a --output b"
        // is refused as given twice.
        if (!spec->repeatable && line.has(spec->name))
            throw UsageError{name + " is given twice" +
                             (spec->takesValue ? std::string("; it takes one value") : "")};
        line.options.emplace_back(spec->name, value);
    }
    return line;
}

} // namespace pointwright
