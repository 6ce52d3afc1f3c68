// comma_locale.h — runs number tests under a locale whose decimal mark is a
// comma (de_DE.UTF-8), as the programs run for many users: the windows'
// library switches the C library to the user's locale at start-up. A machine
// without that locale (or another a test names) gets it generated once with
// localedef (the `locales` package) into a folder of the temp folder that
// LOCPATH then names (one folder for each locale); when that fails too the test fails and says why, rather
// than passing under "C".
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// True when the C library's locale `name` ("en_US.UTF-8") can be set,
// generating it first when the system lacks it; `why` says what failed
// otherwise. A generated locale is found through LOCPATH, which child
// processes inherit.
inline bool MakeLocaleAvailable(const std::string& name, std::string& why) {
    namespace fs = std::filesystem;
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    auto usable = [&] {
        const bool ok = std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
        std::setlocale(LC_NUMERIC, before.c_str());
        return ok;
    };
    if (usable()) return true;
    const std::size_t dot = name.find('.');
    const std::string input = name.substr(0, dot);
    const std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
    std::error_code ec;
    // Each locale has a folder of its own that LOCPATH gains: the C library
    // remembers a locale it once failed to find under the folders it was
    // given, so a second locale made into a folder already searched would
    // never be found by this process.
    const fs::path dir = fs::temp_directory_path(ec) / "qv-test-locale-folders" / name;
    const fs::path made = dir / name;
    if (!fs::exists(made / "LC_NUMERIC", ec)) {
        // Built beside the final folder and renamed into place, so that test
        // programs running at once never see half a locale.
        const fs::path part = dir / (name + "." + std::to_string(::getpid()));
        fs::create_directories(dir, ec);
        const std::string command =
            "localedef -c -i " + input + " -f " + charmap + " '" + part.string() + "' >/dev/null 2>&1";
        [[maybe_unused]] const int rc = std::system(command.c_str());
        if (!fs::exists(part / "LC_NUMERIC", ec)) {
            why = "\"" + command + "\" made no locale (is the locales package installed?)";
            return false;
        }
        fs::rename(part, made, ec);
        if (ec) fs::remove_all(part, ec);  // another program put it there first
    }
    const char* path = std::getenv("LOCPATH");
    const std::string old_path = path ? path : "";
    if (old_path.find(dir.string()) == std::string::npos)
        ::setenv("LOCPATH", (old_path.empty() ? dir.string() : dir.string() + ":" + old_path).c_str(), 1);
    if (usable()) return true;
    why = "the generated locale in " + made.string() + " cannot be set";
    return false;
}

// While alive, the C library's locale of `category` (LC_TIME, LC_ALL) is
// `name`, made available first; the locale before is restored after. A
// locale that cannot be had fails the test that asked for it.
class TScopedLocale {
public:
    TScopedLocale(int category, const char* name) : category_(category), before_(std::setlocale(category, nullptr)) {
        std::string why;
        if (!MakeLocaleAvailable(name, why)) ADD_FAILURE() << why;
        else if (!std::setlocale(category, name)) ADD_FAILURE() << "the locale cannot be set to " << name;
    }
    ~TScopedLocale() { std::setlocale(category_, before_.c_str()); }
    TScopedLocale(const TScopedLocale&) = delete;
    TScopedLocale& operator=(const TScopedLocale&) = delete;

private:
    int category_;
    std::string before_;
};

// True when LC_NUMERIC can be set to the comma locale and its decimal mark
// is a comma; `why` says what failed otherwise.
inline bool MakeCommaLocaleAvailable(std::string& why) {
    if (!MakeLocaleAvailable(kCommaLocale, why)) return false;
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, kCommaLocale) != nullptr &&
                       std::string(std::localeconv()->decimal_point) == ",";
    std::setlocale(LC_NUMERIC, before.c_str());
    if (!comma) why = std::string(kCommaLocale) + " has no comma for its decimal mark";
    return comma;
}

// While alive, LC_NUMERIC is `name`; the locale before is restored after.
// A comma locale that cannot be had fails the test that asked for it.
class TNumericLocale {
public:
    explicit TNumericLocale(const char* name) : before_(std::setlocale(LC_NUMERIC, nullptr)) {
        if (std::string(name) == kCommaLocale) {
            static std::string why;
            static const bool available = MakeCommaLocaleAvailable(why);
            if (!available) {
                ADD_FAILURE() << "The comma locale " << kCommaLocale << " is not available, so the numbers "
                              << "were not tried under it: " << why;
                return;
            }
        }
        if (!std::setlocale(LC_NUMERIC, name)) ADD_FAILURE() << "LC_NUMERIC cannot be set to " << name;
    }
    ~TNumericLocale() { std::setlocale(LC_NUMERIC, before_.c_str()); }
    TNumericLocale(const TNumericLocale&) = delete;
    TNumericLocale& operator=(const TNumericLocale&) = delete;

private:
    std::string before_;
};

// The locales every number round trip is tried under.
inline constexpr const char* kNumberLocales[] = {"C", kCommaLocale};

// A fixture whose tests run once under each of kNumberLocales:
//   class PriceNumbers : public NumbersUnderLocale {};
//   INSTANTIATE_TEST_SUITE_P(Locales, PriceNumbers, ::testing::ValuesIn(kNumberLocales), LocaleTestName);
class NumbersUnderLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { locale_ = std::make_unique<TNumericLocale>(GetParam()); }
    void TearDown() override { locale_.reset(); }

private:
    std::unique_ptr<TNumericLocale> locale_;
};

inline std::string LocaleTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
    return name;
}
