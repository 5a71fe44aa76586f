// The one way pointwright reports bad input: a Failure carries "WHERE: problem", WHERE being
// the file (or file:line, or the option) at fault, and main prints it as one line.
#ifndef POINTWRIGHT_FAILURE_H
#define POINTWRIGHT_FAILURE_H

#include <stdexcept>
#include <string>

namespace pointwright {

class Failure : public std::runtime_error {
  public:
    Failure(const std::string &where, const std::string &problem)
        : std::runtime_error(where + ": " + problem) {}
};

[[noreturn]] inline void Fail(const std::string &where, const std::string &problem) {
    throw Failure(where, problem);
}

} // namespace pointwright

#endif
