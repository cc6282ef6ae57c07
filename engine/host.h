// A registry of static methods keyed by (class path, method name, signature): the stand-in for the
// bridge to the host application. A call whose method is not registered does nothing.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

class HostRegistry {
  public:
    using Method = std::function<void(const std::vector<std::string>& args)>;
    void add(const std::string& classPath, const std::string& method, const std::string& signature,
             Method fn);
    bool has(const std::string& classPath, const std::string& method,
             const std::string& signature) const;
    // Calls the static void method; false (quietly) when there is none.
    bool callStatic(const std::string& classPath, const std::string& method,
                    const std::string& signature, const std::vector<std::string>& args = {});
    void clear() { methods_.clear(); }

  private:
    std::map<std::tuple<std::string, std::string, std::string>, Method> methods_;
};

// Registers a recording method for each (method, signature) under a class path and keeps the
// calls, for tests and headless runs.
class HostRecorder {
  public:
    struct Call {
        std::string classPath, method;
        std::vector<std::string> args;
    };
    void install(HostRegistry& registry, const std::string& classPath, const std::string& method,
                 const std::string& signature);
    const std::vector<Call>& calls() const { return calls_; }
    int count(const std::string& method) const;
    void clear() { calls_.clear(); }

  private:
    std::vector<Call> calls_;
};

}  // namespace engine
