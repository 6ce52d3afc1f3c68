// The portfolio manager's windows, driven as a user drives them on the
// offscreen platform: the "Portfolio Manager" window and its commands, the
// "Choices Dialog" over a folder of text-format price files, the program's
// start in each mode, and a second process started beside the first.
#include "common/item_name.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "libs/datafile/tests/fixture.h"
#include "core/ui/tests/qt_test_support.h"
#include "libs/marketdata/tc2000_link.h"
#include "portfolio/portfolio_program.h"
#include "portfolio/tests/portfolio_fixture.h"
#include "portfolio/ui/port_edit_form.h"
#include "portfolio/ui/portfolio_entries.h"
#include "portfolio/ui/portfolio_main_form.h"
#include "portfolio/ui/portfolio_wait.h"
#include "swings/ui/new_name_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>

namespace {

using portfolio_fixture::TInstallation;

// Opens the portfolio manager's windows over an installation with three price files, works their
// buttons and lists, and reads the stored tables back to see what was saved. A click that opens a
// modal dialog does not return until the dialog closes, so its handler is armed before the click,
// and answers to questions are queued in the scripted prompt in the same way. Entries and makers
// shared by the whole process are reset by the test that set them. The last test stands apart: it
// starts the real program beside an instance held here.
class PortfolioWindows : public ::testing::Test {
protected:
    // The application object has to exist before a test creates its first widget.
    PortfolioWindows() { TestApp(); }
    void SetUp() override {
        // Many tests count on these three: a listing of inst.data shows "Charts available to add:
        // 3".
        for (const char* name : {"AAA", "BBB", "CCC"}) inst.WritePriceFile(name);
    }
    // Number 0 opens an empty new portfolio, any other number the stored one. The dialog is shown
    // without blocking, so the test can work it, and it is destroyed with the returned pointer.
    std::unique_ptr<TfrmPortEdit> Open(int32_t number) {
        auto dlg = std::make_unique<TfrmPortEdit>(number, inst.db, inst.ini);
        dlg->show();
        return dlg;
    }
    // Picks a data type and a folder as the user does: the box, then the path and Enter.
    static void Choose(TfrmPortEdit& dlg, int type, const std::filesystem::path& folder) {
        // The type is a position in the box. In these tests 1 is the text format, 2 is "CSI
        // (name)", 6 and 7 are the price databases by name and by symbol, and 10 takes its lists
        // from a server.
        dlg.cboDataType->setCurrentIndex(type);
        dlg.edtFolder->setText(QString::fromStdString(folder.string()));
        QTest::keyClick(dlg.edtFolder, Qt::Key_Return);
    }
    // Leaves exactly the named rows selected. The match is on the whole text, so "AAA/BBB D" does
    // not also pick "AAA/BBB D (composite)". A name that is missing or listed twice ends this
    // helper, though not the test that called it.
    static void Select(QListWidget* list, std::initializer_list<const char*> names) {
        list->clearSelection();
        for (const char* name : names) {
            const auto found = list->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name;
            found[0]->setSelected(true);
        }
    }
    // Answers the name dialog of "Save Portfolio As..." with a name.
    static void AnswerName(const QString& name) {
        // The name is captured by value because the handler runs after this function has returned,
        // at the click on Save As.
        WhenModalShown([name](QWidget* w) {
            auto* ask = qobject_cast<TfrmNewName*>(w);
            ASSERT_TRUE(ask);
            EXPECT_EQ(ask->windowTitle(), "New Portfolio Name");
            ask->txtNewName->setText(name);
            ask->cmdOK->click();
        });
    }
    TInstallation inst;
    TScriptedPrompt prompt;
};

TEST_F(PortfolioWindows, ANewPortfolioIsMadeSavedAndEditedThroughTheDialog) {
    auto dlg = Open(0);
    EXPECT_EQ(dlg->windowTitle(), "New Portfolio");
    Choose(*dlg, 1, inst.data);
    EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 3");
    EXPECT_EQ(dlg->lblPortfolio->text(), "Charts in &Portfolio: 0");
    // With no charts in the portfolio there is nothing to save under a name yet.
    EXPECT_FALSE(dlg->btnSaveAs->isEnabled());

    Select(dlg->lstAvailable, {"AAA", "BBB", "CCC"});
    dlg->btnAdd->click();
    EXPECT_EQ(dlg->lblPortfolio->text(), "Charts in &Portfolio: 3");
    EXPECT_FALSE(dlg->btnSave->isEnabled()) << "a new portfolio saves only under a name";
    ASSERT_TRUE(dlg->btnSaveAs->isEnabled());

    // Has to come before the click, which waits inside the name dialog until this handler presses
    // OK.
    AnswerName("Tech");
    dlg->btnSaveAs->click();
    EXPECT_EQ(dlg->windowTitle(), "Edit Portfolio - [Tech]");
    ASSERT_EQ(inst.Count("Portfols"), 1);
    EXPECT_EQ(inst.Count("Charts"), 3);
    // Saving clears the change mark, and the button stays off until the next edit.
    EXPECT_FALSE(dlg->btnSave->isEnabled());

    Select(dlg->lstPortfolio, {"BBB"});
    dlg->btnRemove->click();
    EXPECT_EQ(dlg->lblPortfolio->text(), "Charts in &Portfolio: 2");
    ASSERT_TRUE(dlg->btnSave->isEnabled());
    dlg->btnSave->click();
    // This file is newer than the listing, so the folder is chosen again below to bring it into
    // the available list.
    inst.WritePriceFile("DDD");
    Choose(*dlg, 1, inst.data);
    Select(dlg->lstAvailable, {"DDD"});
    dlg->btnAdd->click();
    dlg->btnSave->click();

    const int32_t tech = dlg->Portfolio()->GetNumber();
    EXPECT_EQ(inst.Count("Charts"), 3);
    EXPECT_EQ(inst.Count("Charts", "PortfolioNo", tech), 3);
    // The counter never goes back: the first three charts took 1 to 3 and DDD took 4, although
    // only three charts remain after BBB was removed.
    EXPECT_EQ(ReadChartSequence(inst.ini), 4);
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
    dlg->btnClose->click();
    EXPECT_TRUE(prompt.questions.empty()) << "nothing changed since the save";
    EXPECT_FALSE(dlg->isVisible());
}

// A folder typed in "2. Drive" that is not there (or is a file) is told by
// name; the typed text stays to be mended, and the charts listed stay the
// last folder's. Once the folder is there, Return lists it.
TEST_F(PortfolioWindows, ATypedFolderThatIsNotThereIsToldAndTheTextStays) {
    const std::filesystem::path missing = inst.base / "no such folder";
    const std::filesystem::path file = inst.base / "a file";
    // A plain file of three bytes, for the case of a path that exists but is no folder.
    kxtest::WriteAll(file, kxtest::Bytes(3, 'x'));
    struct Case { std::filesystem::path typed; std::string told; };
    const Case kCases[] = {
        {missing, "The folder \"" + missing.string() + "\" does not exist."},
        {file, "\"" + file.string() + "\" is a file, not a folder."},
    };
    auto dlg = Open(0);
    // A good folder comes first, so that the count of 3 can be seen to outlast each refused path.
    Choose(*dlg, 1, inst.data);
    ASSERT_EQ(dlg->lblAvailable->text(), "Charts available to add: 3");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed.string());
        // Cleared for each case, so that the single message expected below belongs to this path
        // alone.
        prompt.messages.clear();
        Choose(*dlg, 1, c.typed);
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages.front(), c.told);
        EXPECT_EQ(dlg->edtFolder->text().toStdString(), c.typed.string());
        EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 3");
    }
    Choose(*dlg, 1, missing);
    std::filesystem::create_directories(missing);
    prompt.messages.clear();
    // Only Return is pressed. The path typed before is still in the field and is tried again, now
    // that the folder exists.
    QTest::keyClick(dlg->edtFolder, Qt::Key_Return);
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(dlg->edtFolder->text().toStdString(), missing.string());
    // An empty folder is accepted: the count drops from 3 to 0, which shows that the old list was
    // replaced.
    EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 0");
}

TEST_F(PortfolioWindows, ARemovedChartTakesItsSwingSetsAndHistogramsAlong) {
    const int32_t p = inst.AddPortfolio("Tech");
    int32_t numbers[3];
    int i = 0;
    // Every chart gets the same dependents, one swing set and two histograms, so the counts after
    // the removal show whether exactly one chart's share has gone.
    for (const char* name : {"AAA", "BBB", "CCC"}) {
        numbers[i] = inst.AddChart(p, name);
        inst.AddSwingSet(numbers[i], "S");
        inst.AddHistogram(numbers[i], 0);
        // The index advances only here, after its last use for this chart. The lines above must
        // all see the same value.
        inst.AddHistogram(numbers[i++], 3);
    }
    auto dlg = Open(p);
    EXPECT_EQ(dlg->windowTitle(), "Edit Portfolio - [Tech]");
    Select(dlg->lstPortfolio, {"BBB"});
    dlg->btnRemove->click();

    // Close with a change asks first; No keeps the dialog.
    prompt.Answer(kMrNo);
    dlg->btnClose->click();
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Portfolio has changed.\r\nDo you still want to quit?");
    // The answer was No, so the dialog and its unsaved change are still there for the save that
    // follows.
    EXPECT_TRUE(dlg->isVisible());

    dlg->btnSave->click();
    EXPECT_EQ(inst.Count("Charts", "ChartNo", numbers[1]), 0);
    EXPECT_EQ(inst.Count("Swings", "ChartNo", numbers[1]), 0);
    EXPECT_EQ(inst.Count("HISTGRMS", "ChartNo", numbers[1]), 0);
    // Two of three charts are left. With one swing set each that makes 2 swing rows, and with two
    // histograms each 4 histogram rows; the pivots, scores and lines also come to two for each
    // remaining chart.
    EXPECT_EQ(inst.Count("Charts"), 2);
    EXPECT_EQ(inst.Count("Swings"), 2);
    EXPECT_EQ(inst.Count("Pivots"), 4);
    EXPECT_EQ(inst.Count("HISTGRMS"), 4);
    EXPECT_EQ(inst.Count("HSTSCORS"), 4);
    EXPECT_EQ(inst.Count("CPPLines"), 4);
    dlg->btnClose->click();
    // Still the one question from before: closing right after a save asks nothing.
    EXPECT_EQ(prompt.questions.size(), 1u);
}

TEST_F(PortfolioWindows, AFileThatCannotBeOpenedIsToldOnceAndTakesNoNumber) {
    const int32_t p = inst.AddPortfolio("Tech");
    auto dlg = Open(p);
    Choose(*dlg, 1, inst.data);
    Select(dlg->lstAvailable, {"AAA", "BBB"});
    dlg->btnAdd->click();
    // Removed after it was listed and added, so the dialog accepts BBB and the failure comes only
    // when the save tries to open it.
    std::filesystem::remove(inst.data / "BBB.txt");

    WhenModalShown([](QWidget* w) {
        auto* form = qobject_cast<TFailureListForm*>(w);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "Notification");
        EXPECT_EQ(form->lblDescription->text(), "There were failures with the following files:");
        ASSERT_EQ(form->lstFailures->count(), 1);
        EXPECT_EQ(form->lstFailures->item(0)->text(), "Unable to add chart: BBB");
        EXPECT_TRUE(form->btnHelp->isVisibleTo(form));
        form->btnClose->click();
    });
    dlg->btnSave->click();
    // One bad file does not hold back the others: AAA is stored even though BBB failed.
    EXPECT_EQ(inst.Count("Charts"), 1);

    Select(dlg->lstAvailable, {"CCC"});
    dlg->btnAdd->click();
    // Tolerant on purpose of what appears: if the failure list comes up again it is closed, and
    // its content is not checked a second time.
    WhenModalShown([](QWidget* w) {
        if (auto* form = qobject_cast<TFailureListForm*>(w)) form->btnClose->click();
    });
    dlg->btnSave->click();
    // AAA was stored as 1. Had the failed BBB used up a number, CCC would be 3 and this key would
    // not lead to it.
    const TChartRec ccc = TChartRec::CreateByKey(inst.db, 2);
    EXPECT_EQ(ccc.GetName(), "CCC") << "the failed chart used no number";
    EXPECT_EQ(ccc.Type, 'D');
    EXPECT_EQ(ccc.Vendor, "TXT");
    EXPECT_EQ(ccc.PortfolioNo, p);
}

TEST_F(PortfolioWindows, AddingANameAlreadyInTheListReplacesIt) {
    const std::filesystem::path other = inst.base / "other";
    std::filesystem::create_directories(other);
    // The layout has to go along, because the columns of text-format files are read by the layout
    // file of their folder.
    std::filesystem::copy_file(inst.data / "txtinfo.inf", other / "txtinfo.inf");
    std::filesystem::copy_file(inst.data / "AAA.txt", other / "AAA.txt");
    auto dlg = Open(0);
    Choose(*dlg, 1, inst.data);
    Select(dlg->lstAvailable, {"AAA"});
    dlg->btnAdd->click();
    Choose(*dlg, 1, other);
    Select(dlg->lstAvailable, {"AAA"});
    // The same chart name as before, now from the second folder. The entry is replaced, so the
    // list stays at one row while its folder changes.
    dlg->btnAdd->click();
    ASSERT_EQ(dlg->lstPortfolio->count(), 1);
    ASSERT_EQ(dlg->Choices().Chosen().size(), 1u);
    // The dialog's folder is compared with the cleaned form of the path, so that a different
    // spelling of the same folder does not matter.
    EXPECT_EQ(dlg->Choices().Chosen()[0]->Dir, QDir::cleanPath(QString::fromStdString(other.string())).toStdString());
    EXPECT_EQ(dlg->lblPortfolio->text(), "Charts in &Portfolio: 1");
    // Mouse events for a list go to its viewport, and visualItemRect is given in the viewport's
    // coordinates, so the centre of that rectangle hits the row.
    QTest::mouseClick(dlg->lstPortfolio->viewport(), Qt::LeftButton, {},
                      dlg->lstPortfolio->visualItemRect(dlg->lstPortfolio->item(0)).center());
    EXPECT_EQ(dlg->edtChartPath->text().toStdString(), dlg->Choices().Chosen()[0]->Dir);
}

// A price-database folder holding the plain symbol "AAA/BBB" beside the
// composite of AAA over BBB: the list by symbol shows them as two charts of
// their own names, the composite saying what it is; either can be added on
// its own, Add All adds every one, and each is stored as the chart it is.
TEST_F(PortfolioWindows, APlainSymbolAndACompositeThatReadAlikeAreListedApartAndAllAdded) {
    const std::filesystem::path kx = inst.base / "kx";
    kxtest::CompositeFolder layout;
    // Both securities and a plain symbol spelled like their composite: the folder yields four
    // charts, two of which read alike without the added "(composite)".
    layout.first = "AAA";
    layout.second = "BBB";
    layout.plain = "AAA/BBB";
    layout.Write(kx);
    auto dlg = Open(0);
    Choose(*dlg, 7, kx);
    ASSERT_EQ(dlg->cboDataType->currentText(), "Kalvexion new (symbol)");
    std::vector<std::string> rows;
    for (int i = 0; i < dlg->lstAvailable->count(); ++i) rows.push_back(dlg->lstAvailable->item(i)->text().toStdString());
    // The order is part of the check: the plain symbol stands directly before the composite of the
    // same text.
    EXPECT_EQ(rows, (std::vector<std::string>{"AAA D", "AAA/BBB D", "AAA/BBB D (composite)", "BBB D"}));
    EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 4");

    Select(dlg->lstAvailable, {"AAA/BBB D (composite)"});
    dlg->btnAdd->click();
    ASSERT_EQ(dlg->lstPortfolio->count(), 1);
    EXPECT_EQ(dlg->lstPortfolio->item(0)->text(), "AAA/BBB D (composite)");
    Select(dlg->lstAvailable, {"AAA/BBB D"});
    dlg->btnAdd->click();
    EXPECT_EQ(dlg->lblPortfolio->text(), "Charts in &Portfolio: 2");
    // Two of the four are in the portfolio already. Add All brings in the other two and doubles
    // none, so the count ends at 4.
    dlg->btnAddAll->click();
    EXPECT_EQ(dlg->lblPortfolio->text(), "Charts in &Portfolio: 4");
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();

    AnswerName("Pair");
    dlg->btnSaveAs->click();
    ASSERT_EQ(inst.Count("Charts"), 4);
    std::map<std::string, std::string> files;
    // Keyed by name, so the checks below do not depend on the order in which the charts were
    // stored.
    for (const auto& c : dlg->Portfolio()->Charts()) files[c->GetName()] = c->File;
    EXPECT_EQ(files["AAA/BBB D"], "AAA/BBB D");
    // The two differ in the stored file as well: the composite's item name splits into its parts,
    // while the plain symbol's is just its own text.
    EXPECT_TRUE(SplitCompositeItemName(files["AAA/BBB D (composite)"])) << files["AAA/BBB D (composite)"];
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
}

TEST_F(PortfolioWindows, StoredChoicesAreReadAndWritten) {
    // An unknown data-type name selects "CSI (name)"; a folder that is gone the home folder.
    TIniFile(inst.ini).WriteString("Portfolio", "DefaultType", "Nothing like it");
    TIniFile(inst.ini).WriteString("Portfolio", "DefaultDir", (inst.base / "gone").string());
    auto dlg = Open(0);
    // Position 2 is what an unknown type name falls back to.
    EXPECT_EQ(dlg->cboDataType->currentIndex(), 2);
    EXPECT_EQ(dlg->Folder(), QDir::homePath());
    EXPECT_EQ(dlg->cboDataType->maxVisibleItems(), 12);

    // Configuration 2 saved with the ASCII folder, then loaded in another dialog.
    Choose(*dlg, 1, inst.data);
    // Switches the configuration buttons from loading to storing. It holds for one click, since
    // afterwards rbLoad is checked again.
    dlg->rbSave->click();
    // The buttons count from 0, so index 1 is configuration 2.
    dlg->btnConfig[1]->click();
    EXPECT_EQ(dlg->pnlConfig[1]->text(), "ASCII");
    EXPECT_TRUE(dlg->rbLoad->isChecked());
    auto again = Open(0);
    EXPECT_EQ(again->cboDataType->currentIndex(), 1) << "DefaultType follows the configuration";
    // Moves away from the stored type first. Otherwise the check for 1 below would hold even if
    // the button did nothing.
    again->cboDataType->setCurrentIndex(4);
    again->btnConfig[1]->click();
    EXPECT_EQ(again->cboDataType->currentIndex(), 1);
    // The folder is loaded along with the type: the three charts of inst.data are listed without a
    // path being typed.
    EXPECT_EQ(again->lstAvailable->count(), 3);
}

TEST_F(PortfolioWindows, SaveAsOntoAnExistingNameAsksAndReplacesTheOldPortfolio) {
    const int32_t old = inst.AddPortfolio("Tech");
    // The old portfolio gets a chart with a swing set and a histogram, so it can be checked that
    // all of them go when it is replaced.
    const int32_t chart = inst.AddChart(old, "AAA");
    inst.AddSwingSet(chart, "S");
    inst.AddHistogram(chart, 1);
    auto dlg = Open(0);
    Choose(*dlg, 1, inst.data);
    Select(dlg->lstAvailable, {"BBB"});
    dlg->btnAdd->click();
    // Queued for the question about the existing name, which comes up during the click below.
    prompt.Answer(kMrYes);
    // Differs from the stored "Tech" in case only, and still counts as the same name. The new
    // spelling is the one kept.
    AnswerName("TECH");
    dlg->btnSaveAs->click();

    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text,
              "A Portfolio with the name \"TECH\" already exists.\n\rDo you want to destroy the existing \"TECH\" "
              "\n\rand all of its charts, swing files, etc. \n\rand replace it with the new one?");
    EXPECT_EQ(dlg->windowTitle(), "Edit Portfolio - [TECH]");
    ASSERT_EQ(inst.Count("Portfols"), 1);
    // Asked of the dialog after the save, because the replacing portfolio need not have the number
    // of the old one.
    const int32_t now = dlg->Portfolio()->GetNumber();
    EXPECT_EQ(TPortfolioRec::CreateByKey(inst.db, now).GetName(), "TECH");
    EXPECT_EQ(inst.Count("Charts"), 1);
    EXPECT_EQ(inst.Count("Charts", "PortfolioNo", now), 1);
    // The new portfolio holds only BBB, which has no dependents, so any row left in these tables
    // would be from the old one.
    EXPECT_EQ(inst.Count("Swings"), 0);
    EXPECT_EQ(inst.Count("HISTGRMS"), 0);
    EXPECT_EQ(inst.Count("HSTSCORS"), 0);
}

TEST_F(PortfolioWindows, ANameTakesAtMost24Characters) {
    auto dlg = Open(0);
    Choose(*dlg, 1, inst.data);
    dlg->btnAddAll->click();
    EXPECT_EQ(dlg->lstPortfolio->count(), 3);
    WhenModalShown([](QWidget* w) {
        auto* ask = qobject_cast<TfrmNewName*>(w);
        ASSERT_TRUE(ask);
        // Thirty keys are sent and the field keeps the first 24. The rest are dropped while
        // typing, so no message is needed.
        QTest::keyClicks(ask->txtNewName, QString(30, 'x'));
        EXPECT_EQ(ask->txtNewName->text().size(), 24);
        ask->cmdCancel->click();
    });
    dlg->btnSaveAs->click();
    // Cancelling the name gives up the whole save: no row is written and the dialog still counts
    // as new.
    EXPECT_EQ(inst.Count("Portfols"), 0);
    EXPECT_EQ(dlg->windowTitle(), "New Portfolio");
}

// The outside charting program's server with three chart lists.
class PortfolioUiServer : public mkt::ITC2000Server {
public:
    bool Connect() override { return true; }
    // The two lists run in parallel, one kind for each name.
    bool GetAllChartLists(std::vector<std::string>& names, std::vector<int32_t>& kinds) override {
        names = {"One", "Two", "Three"};
        kinds = {1, 1, 1};
        return true;
    }
    bool GetSymbolsForChartList(int32_t list, std::vector<std::string>& symbols, std::vector<int32_t>& numbers) override {
        // Lists are numbered from 1, so the third row must ask for 3. Any other number fails here,
        // and a slip by one would leave the available list without symbols.
        if (list != 3) return false;
        symbols = {"IBM", "XOM"};
        numbers = {1, 2};
        return true;
    }
    // Listing needs neither symbol numbers nor prices, so these two just report failure.
    bool WordenNumFromSymbol(const std::string&, int32_t&) override { return false; }
    bool GetPrices(int32_t, std::vector<float>&, std::vector<float>&, std::vector<float>&, std::vector<float>&,
                   std::vector<int32_t>&, std::vector<int32_t>&) override {
        return false;
    }
};

TEST_F(PortfolioWindows, TC2000ListsComeFromTheServer) {
    // The maker is shared by the process and has to be set before the data type is chosen, which
    // is when the lists are fetched.
    mkt::SetTC2000ServerMaker([] { return std::make_unique<PortfolioUiServer>(); });
    auto dlg = Open(0);
    dlg->cboDataType->setCurrentIndex(10);
    ASSERT_TRUE(dlg->lstTC2000);
    EXPECT_TRUE(dlg->lstTC2000->isVisible());
    EXPECT_FALSE(dlg->lstFolders->isVisible());
    EXPECT_EQ(dlg->lblDrive->text(), "2. Choose a list below");
    ASSERT_EQ(dlg->lstTC2000->count(), 3);
    QTest::mouseClick(dlg->lstTC2000->viewport(), Qt::LeftButton, {},
                      dlg->lstTC2000->visualItemRect(dlg->lstTC2000->item(2)).center());
    EXPECT_EQ(mkt::TC2000ListNumber(), 3);
    EXPECT_EQ(dlg->lstAvailable->count(), 2);
    EXPECT_TRUE(prompt.messages.empty());

    // Without a server: the message and an empty list.
    mkt::SetTC2000ServerMaker({});
    // Goes to another type first, because setting a combo box to the position it already has
    // signals no change, and the lists would not be fetched again.
    dlg->cboDataType->setCurrentIndex(1);
    EXPECT_FALSE(dlg->lstTC2000->isVisible());
    dlg->cboDataType->setCurrentIndex(10);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Cannot access TC2000 data. Make sure TC2000 is properly installed.");
    EXPECT_EQ(dlg->lstTC2000->count(), 0);
    // The empty list stands in the folder list's place: the data type and the
    // line that asks for a list stay whole in sight above it, the saved
    // settings below it.
    QApplication::processEvents();
    // Positions are relative to the parent widget, so the comparison below holds between widgets
    // that share one parent.
    const QRect list = dlg->lstTC2000->geometry();
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->lblDataType, dlg->cboDataType, dlg->lblDrive,
                                                      dlg->grpConfig}) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_FALSE(list.intersects(w->geometry())) << w->metaObject()->className() << " "
                                                     << w->objectName().toStdString();
    }
}

// A price-database folder the library refuses (its MASTER cut short) is no
// empty folder: under the empty list the dialog tells why, naming the file at
// fault. The same folder mended, or another folder that reads, tells nothing.
TEST_F(PortfolioWindows, AFolderThatCannotBeReadListsWhy) {
    // A long path, with no blank to wrap at, keeps the dialog's width.
    const std::filesystem::path folder = inst.base / std::string(120, 'k');
    kxtest::CompositeFolder().Write(folder);
    const std::filesystem::path master = folder / "MASTER";
    // The intact bytes are kept before the file is cut, so that the same folder can be mended
    // further down.
    const kxtest::Bytes whole = kxtest::ReadAll(master);
    std::filesystem::resize_file(master, 20);
    auto dlg = Open(0);
    QApplication::processEvents();
    // Taken before any reason is shown, so it is the width that a long unbroken path must not
    // stretch.
    const int width = dlg->width();
    for (int type : {6, 7}) {  // "Kalvexion new (name)", "Kalvexion new (symbol)"
        SCOPED_TRACE(type);
        Choose(*dlg, type, folder);
        QApplication::processEvents();
        EXPECT_EQ(dlg->width(), width);
        EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 0");
        EXPECT_EQ(dlg->lstAvailable->count(), 0);
        ASSERT_TRUE(dlg->lblAvailableRefused->isVisible());
        const std::string why = dlg->lblAvailableRefused->text().toStdString();
        // Found at 0 means that the text begins with the full path of the file at fault, followed
        // by a colon and a blank.
        EXPECT_EQ(why.find(master.string() + ": "), 0u) << why;
        // The 2 stands for that colon and blank: the text must go on after them.
        EXPECT_GT(why.size(), master.string().size() + 2) << "a reason follows the file";
    }
    Choose(*dlg, 1, inst.data);
    EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 3");
    // Choosing a folder that reads takes the earlier reason off the dialog again.
    EXPECT_FALSE(dlg->lblAvailableRefused->isVisible());
    kxtest::WriteAll(master, whole);
    Choose(*dlg, 7, folder);
    EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 3");
    EXPECT_FALSE(dlg->lblAvailableRefused->isVisible());
    EXPECT_TRUE(prompt.messages.empty());
}

// A New Portfolio dialog that opens on "CSI (name)" and a folder that is no
// CSI folder (the home folder of a fresh installation) tells under its empty
// list why there are no charts, and so does every other reader's list of a
// folder it cannot read; a price-database folder refused for damage the
// library describes at length shows its whole text. A folder that reads
// tells nothing.
TEST_F(PortfolioWindows, AFolderOfAnyDataTypeThatCannotBeReadListsWhy) {
    const std::filesystem::path home = inst.base / "home";
    std::filesystem::create_directories(home);
    // Written before the dialog is built, since it opens on the stored type and folder without
    // anything being chosen.
    TIniFile(inst.ini).WriteString("Portfolio", "DefaultType", "CSI (name)");
    TIniFile(inst.ini).WriteString("Portfolio", "DefaultDir", home.string());
    auto dlg = Open(0);
    QApplication::processEvents();
    ASSERT_EQ(dlg->cboDataType->currentText(), "CSI (name)");
    EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 0");
    ASSERT_TRUE(dlg->lblAvailableRefused->isVisible());
    EXPECT_EQ(dlg->lblAvailableRefused->text().toStdString(),
              (home / "qmaster").string() + ": there is no such file; a CSI folder lists its items in it");

    // The same folder under other data types: a master file of no whole
    // record, no MASTER, no layout file; one whose items are its files is
    // an empty folder, which tells nothing.
    kxtest::WriteAll(home / "qmaster", kxtest::Bytes(5, '1'));
    // An empty reason marks a type that finds nothing wrong with the folder: the line under the
    // list must then be hidden and hold no text.
    struct Case { int type; std::string why; };
    const Case kCases[] = {
        {3, (home / "qmaster").string() + ": the file holds no whole record of 64 bytes"},
        {4, (home / "MASTER").string() + ": there is no such file; the folder's securities are listed in it"},
        {6, (home / "MASTER").string() + ": there is no such file; the folder's securities are listed in it"},
        {7, (home / "MASTER").string() + ": there is no such file; the folder's securities are listed in it"},
        {1, "Neither \"txtinfo.inf\" nor another \".inf\" file is in " + home.string() +
                ", nor \"txtinfo.inf\" in the folder above; the layout of the folder's files is read from one of "
                "them"},
        {11, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.type);
        Choose(*dlg, c.type, home);
        EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 0");
        EXPECT_EQ(dlg->lblAvailableRefused->isVisible(), !c.why.empty());
        EXPECT_EQ(dlg->lblAvailableRefused->text().toStdString(), c.why);
    }

    const std::filesystem::path kx = inst.base / "kx";
    kxtest::WriteNewerFormatFolder(kx);
    // Here the reason names EMASTER rather than MASTER: it points to the file the trouble was
    // found in.
    Choose(*dlg, 6, kx);
    EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 0");
    ASSERT_TRUE(dlg->lblAvailableRefused->isVisible());
    EXPECT_EQ(dlg->lblAvailableRefused->text().toStdString(),
              (kx / "EMASTER").string() + ": " + kxtest::kNewerFormatEntry);

    Choose(*dlg, 1, inst.data);
    EXPECT_EQ(dlg->lblAvailable->text(), "Charts available to add: 3");
    EXPECT_FALSE(dlg->lblAvailableRefused->isVisible());
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(PortfolioWindows, TheMainWindowListsEditsAndDeletesPortfolios) {
    // Added before Alpha, yet expected in the second row, because the window sorts by name and not
    // by number.
    const int32_t zeta = inst.AddPortfolio("Zeta");
    inst.AddPortfolio("Alpha");
    inst.AddChart(zeta, "AAA");
    TfrmFolimar main(inst.db, inst.ini);
    main.show();
    EXPECT_EQ(main.windowTitle(), "Portfolio Manager");
    ASSERT_EQ(main.RowCount(), 2);
    EXPECT_EQ(main.grdPortfolios->item(0, 0)->text(), "Alpha");
    EXPECT_EQ(main.btnEdit->toolTip(), "Edit the selected portolio");

    // "&New...", cancelled with Close: the list is read again, unchanged.
    WhenModalShown([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmPortEdit*>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->windowTitle(), "New Portfolio");
        dlg->btnClose->click();
    });
    // Blocks until the handler above has closed the dialog, after which the unchanged row count
    // can be checked.
    main.btnNew->click();
    EXPECT_EQ(main.RowCount(), 2);

    main.grdPortfolios->setCurrentCell(1, 0);
    WhenModalShown([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmPortEdit*>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->windowTitle(), "Edit Portfolio - [Zeta]");
        EXPECT_EQ(dlg->lstPortfolio->count(), 1);
        dlg->btnClose->click();
    });
    main.btnEdit->click();

    // Deleting asks for confirmation, so the Yes has to be waiting before the button is pressed.
    prompt.Answer(kMrYes);
    // The row is set again because the list may have been read anew after the edit dialog closed.
    main.grdPortfolios->setCurrentCell(1, 0);
    main.btnDelete->click();
    EXPECT_EQ(main.RowCount(), 1);
    // Zeta owned the only chart, so an empty table shows that the charts went with their
    // portfolio.
    EXPECT_EQ(inst.Count("Charts"), 0);

    // The ASCII setup from its button and from the Tools menu.
    int asked = 0;
    AsciiDataSetupEntry() = [&](QWidget* parent) {
        EXPECT_EQ(parent, &main);
        ++asked;
    };
    main.btnAscii->click();
    main.actAsciiSetup->trigger();
    // Must be cleared before the test ends, because the lambda refers to main and to a local
    // counter.
    AsciiDataSetupEntry() = nullptr;
    EXPECT_EQ(asked, 2);
    main.actExit->trigger();
    EXPECT_FALSE(main.isVisible());
}

TEST_F(PortfolioWindows, APortfolioTableThatIsNotATableGivesTheErrorAndAnEmptyList) {
    std::filesystem::remove(inst.db / "Portfols.cds");
    TInstallation::WriteText(inst.db / "Portfols.cds", "garbage, not a table");
    TfrmFolimar main(inst.db, inst.ini);
    // The window is still built and usable: the error is told once, during construction, and the
    // list stays empty.
    EXPECT_EQ(main.RowCount(), 0);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("Portfols.cds"), std::string::npos) << prompt.messages[0];
}

TEST_F(PortfolioWindows, TheProgramStartsInEachMode) {
    // An unreadable chart table ends the start with a message naming it.
    {
        // A second installation is damaged, so the tables used by the rest of the test stay whole.
        TInstallation broken;
        std::filesystem::remove(broken.db / "Charts.cds");
        TInstallation::WriteText(broken.db / "Charts.cds", "garbage");
        TFolimarProgram program({"chan"}, broken.db, broken.ini);
        EXPECT_FALSE(program.Start());
        ASSERT_EQ(prompt.messages.size(), 1u);
        // The message names the table in lower case, although the file was written as
        // "Charts.cds".
        EXPECT_NE(prompt.messages[0].find("charts.cds"), std::string::npos) << prompt.messages[0];
    }
    // The manager: its window, and the counter in line with the table.
    const int32_t p = inst.AddPortfolio("Tech");
    inst.AddChart(p, "AAA");
    {
        // The mode word is matched by case: "scan" in small letters starts the ordinary manager,
        // while "SCAN" below starts the scanner.
        TFolimarProgram program({"chan", "scan"}, inst.db, inst.ini);
        int quits = 0;
        program.quit = [&] { ++quits; };
        ASSERT_TRUE(program.Start());
        EXPECT_EQ(program.Mode(), TPortfolioMode::kManager);
        EXPECT_TRUE(program.MainForm()->isVisible());
        // The start brings the counter up to the highest chart number in the table, here the 1 of
        // the single chart.
        EXPECT_EQ(ReadChartSequence(inst.ini), 1);
        // Minimized first, so that coming forward has a visible effect to check.
        program.MainForm()->showMinimized();
        program.ComeForward();
        EXPECT_FALSE(program.MainForm()->isMinimized());
        program.MainForm()->btnClose->click();
        EXPECT_EQ(quits, 1);
    }
    // The scan modes: no window of its own, the scanner, then the end.
    for (const char* mode : {"SCAN", "ALERTSCAN"}) {
        QString seen;
        // Takes the scanner's place, notes the mode it was given and returns at once, which lets
        // the program go on to its end.
        TradeScannerEntry() = [&](const QString& m, QWidget*) { seen = m; };
        TFolimarProgram program({"chan", mode}, inst.db, inst.ini);
        int quits = 0;
        program.quit = [&] { ++quits; };
        ASSERT_TRUE(program.Start());
        EXPECT_FALSE(program.MainForm()->isVisible());
        // Start returns before the scanner has run. The scanner and the quit that follows come
        // from the event loop, so the test has to wait for them.
        WaitFor([&] { return quits != 0; });
        EXPECT_EQ(seen, mode);
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(program.MainForm()->isVisible());
        // The lambda refers to a variable of this loop pass, so it must not stay installed beyond
        // it.
        TradeScannerEntry() = nullptr;
    }
}

#ifdef QV_FOLIMAR5_PATH
// The two processes find each other through the runtime folder, so a private one keeps the test
// apart from a program that is already running on the machine.
TEST(PortfolioInstance, ASecondProcessEndsAndAsksTheFirstToComeForward) {
    TestApp();
    std::string runtime = (std::filesystem::temp_directory_path() / "folimar-run-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the string holds the real folder
    // afterwards.
    ASSERT_TRUE(mkdtemp(runtime.data()));
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because the pointer from getenv may no longer be good after setenv changes
    // the variable.
    const std::string previous = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    {
        // Lives in its own block, so that it is gone before the variable is restored and the
        // folder is removed.
        TPortfolioInstance first;
        ASSERT_TRUE(first.IsFirst());
        // No request is pending at first, so the one seen after the second process has ended must
        // come from it.
        EXPECT_FALSE(first.TakeRequests());

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(env);
        second.start(QV_FOLIMAR5_PATH, {"chan", "SCAN"});
        ASSERT_TRUE(second.waitForFinished(20000)) << "the second process did not end";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(first.TakeRequests()) << "no request to come forward arrived";
    }
    // A variable that was not set before is removed again instead of being left as an empty text,
    // which is a different state.
    if (old) setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime);
}
#endif

}  // namespace
