// The client library bound by name: not found under its bare name, found in
// the data manager's installation folder, missing entry points skipped.
#include "core/scripted_prompt.h"
#include "live/esignal/dbc.h"
#include "live/esignal/dbc_library.h"
#include "live/esignal/winros_ini.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dbc_library_test {

namespace fs = std::filesystem;

// Loads the real client library through a settings file and runs the client over it. The fixture
// keeps a temporary folder per process, and Ini writes the settings file whose StartPath decides
// where the library is looked for. The tests cover a failing and a successful load, the search for
// the settings file, and a client at work while some entry points are unbound.
class EsigLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_esig_lib_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Each call overwrites the same file, so a Load sees the start path of the latest call. The
    // temporary stream closes at the end of its statement, before the path is returned.
    fs::path Ini(const std::string& start_path) {
        const fs::path ini = dir_ / "WINROS.INI";
        std::ofstream(ini) << "[WinRos]\nStartPath=" << start_path << "\nInternetAddress=d1.2.3.4\n"
                           << "InternetUserName=u\nInternetPassword=p\n";
        return ini;
    }
    fs::path dir_;
};

TEST_F(EsigLibrary, TheBareNameIsMissingAndTheInstallationFolderHasIt) {
    std::string error;
    EXPECT_EQ(TDbcLibrary::Load(Ini(""), &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(TDbcLibrary::Load(Ini((dir_ / "elsewhere").string()), &error), nullptr);

    // Stored with backslashes and without a closing separator, as the data
    // manager writes it.
    std::string stored = QV_ESIGNAL_VENDOR_DIR;
    for (char& c : stored)
        if (c == '/') c = '\\';
    auto library = TDbcLibrary::Load(Ini(stored), &error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_NE(library->Path().find("libDBCApi.so"), std::string::npos);
    EXPECT_TRUE(library->Bound(TDbcEntry::InitializeEx));
    EXPECT_TRUE(library->Bound(TDbcEntry::LongBaseToDouble));
    // These three are absent from the library in the vendor folder; loading succeeds all the same
    // and they are reported as unbound.
    EXPECT_FALSE(library->Bound(TDbcEntry::GetMessageEx));
    EXPECT_FALSE(library->Bound(TDbcEntry::LrtCreate));
    EXPECT_FALSE(library->Bound(TDbcEntry::CloseConnection));
    // Base 'A' puts four digits behind the point: 12345 becomes 1.2345.
    EXPECT_DOUBLE_EQ(library->DbcLongBaseToDouble(12345, 'A'), 1.2345);
    int32_t record = 0;
    EXPECT_NE(library->LrtCreate(&record), 0) << "an unbound entry point answers a failure";
}

TEST_F(EsigLibrary, TheSettingsFileIsFoundWithoutRegardToCase) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before the variable is changed, since setenv may invalidate the text that getenv
    // pointed to.
    const std::string kept = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // File name, section and key are all spelled in another case than in the other tests.
    std::ofstream(dir_ / "winROS.INI") << "[WINROS]\nstartpath=C:\\Data Manager\\\n";
    const fs::path found = FindWinRosIni();
    // Put back before the checks, so a failing one can't leave the changed variable to later
    // tests; a variable that wasn't set is removed again.
    if (saved)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(found, dir_ / "winROS.INI");
    EXPECT_EQ(WinRosStartFolder(found), fs::path("C:/Data Manager/"));
}

TEST_F(EsigLibrary, TheClientRunsOverTheBoundLibrarySkippingWhatIsMissing) {
    auto library = TDbcLibrary::Load(Ini(QV_ESIGNAL_VENDOR_DIR));
    ASSERT_NE(library, nullptr);
    TDbcHooks hooks;
    // The hooks stand in for starting a program and for sleeping, so the test does neither.
    hooks.launch = [](const fs::path&) { return 42; };
    hooks.sleep = [](int) {};
    hooks.winros_ini = dir_ / "WINROS.INI";
    TScriptedPrompt prompt;
    TDBC client(*library, hooks);
    std::vector<std::string> lines;
    client.Context().SetLogSink([&](int, const std::string& text) { lines.push_back(text); });
    ASSERT_TRUE(client.Initialize(0));
    EXPECT_FALSE(client.IntlTickServer()->Connected()) << "-108: not offered";
    EXPECT_TRUE(client.HistoryServer()->Connected());
    EXPECT_EQ(client.GetStatus(), 5);
    client.RequestBars("IBM", 5, 1);        // no such entry point: skipped
    client.RequestHistory("IBM", 2, true, true, 2);
    client.AddSymbol("IBM");
    EXPECT_FALSE(client.IsInternationalSymbol("VOD-LON"));
    TPriceRecord r;
    client.GetRecord(client.TickServer(), r);
    EXPECT_EQ(r.kind, kPriceNothingLeft);
    client.CloseAll();
    // Skipped entry points leave no trace: neither a log line nor a prompt to the user.
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(prompt.messages.empty());
}

}  // namespace dbc_library_test
