#pragma once
// One-line log records on standard error, safe from any thread.
#include <string>

namespace kep::server {

enum class TLogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Silent = 4 };

void SetLogLevel(TLogLevel level);
TLogLevel GetLogLevel();
void Log(TLogLevel level, const std::string& text);

inline void LogDebug(const std::string& text) { Log(TLogLevel::Debug, text); }
inline void LogInfo(const std::string& text) { Log(TLogLevel::Info, text); }
inline void LogWarning(const std::string& text) { Log(TLogLevel::Warning, text); }
inline void LogError(const std::string& text) { Log(TLogLevel::Error, text); }

}  // namespace kep::server
