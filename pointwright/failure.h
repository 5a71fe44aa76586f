// The one way pointwright reports bad input: a Failure carries "WHERE: problem", WHERE being
// the file (or file:line, or the option) at fault, and main prints it as one line. A pass
// over many inputs gathers its failures in a FailureList and reports them all at once.
#ifndef POINTWRIGHT_FAILURE_H
#define POINTWRIGHT_FAILURE_H

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pointwright {

class Failure : public std::runtime_error {
  public:
    Failure(const std::string &where, const std::string &problem)
        : std::runtime_error(where + ": " + problem), lines_{where + ": " + problem} {}
    explicit Failure(std::vector<std::string> lines)
        : std::runtime_error(lines.empty() ? std::string() : lines.front()),
          lines_(std::move(lines)) {}
    // One line for each problem, in the order found.
    const std::vector<std::string> &lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

[[noreturn]] inline void Fail(const std::string &where, const std::string &problem) {
    throw Failure(where, problem);
}

class FailureList {
  public:
    // Runs step; a Failure it throws is kept for later instead of ending the pass. False then.
    template <typename Step> bool Try(Step &&step) {
        try {
            step();
            return true;
        } catch (const Failure &failure) {
            lines_.insert(lines_.end(), failure.lines().begin(), failure.lines().end());
            return false;
        }
    }
    // Keeps problems found earlier, one line each.
    void Add(const std::vector<std::string> &lines) {
        lines_.insert(lines_.end(), lines.begin(), lines.end());
    }
    bool empty() const { return lines_.empty(); }
    const std::vector<std::string> &lines() const { return lines_; }
    // Throws everything kept as one Failure, if anything was.
    void ThrowIfAny() const {
        if (!lines_.empty())
            throw Failure(lines_);
    }

  private:
    std::vector<std::string> lines_;
};

} // namespace pointwright

#endif
