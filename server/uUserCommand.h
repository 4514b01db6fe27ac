#pragma once
// The "user" commands of the program: adding a member and lifting a ban, on the data
// folder's accounts database.
#include <iosfwd>
#include <string>

namespace kep::server {

// Reads the password from in (twice, without echo, when it is a terminal). Returns the
// program's exit code; messages go to err.
int RunUserAdd(const std::string& dataDir, const std::string& name, bool admin, std::istream& in,
               bool terminal, std::ostream& err);
int RunUserUnban(const std::string& dataDir, const std::string& name, std::ostream& err);

}  // namespace kep::server
