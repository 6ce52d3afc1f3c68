// member_name_fuzz.cpp — any bytes as a recorded folder (up to the first
// newline) and a member name (the rest): whatever the rule answers must stay
// inside the destination — relative, without "." or ".." parts or empty
// parts, and no NUL.
#include "installers/backupsea/restore_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nl = input.find('\n');
    const std::string restore_path = nl == std::string::npos ? std::string() : input.substr(0, nl);
    const std::string member = nl == std::string::npos ? input : input.substr(nl + 1);
    const auto rel = RestoreRelativeName(restore_path, member);
    if (!rel) return 0;
    if (rel->find('\0') != std::string::npos) std::abort();
    if (!rel->empty() && rel->front() == '/') std::abort();
    std::string body = *rel;
    if (!body.empty() && body.back() == '/') body.pop_back();
    if (rel->empty()) return 0;
    std::istringstream parts(body);
    for (std::string part; std::getline(parts, part, '/');)
        if (part.empty() || part == "." || part == "..") std::abort();
    return 0;
}
