// The Quotes window offscreen: its columns and their menu, adding symbols
// from the symbol prompt, rows following the listener, dragging and sorting
// rows, and the symbol prompt and symbol history editor.
#include "chart/tests/ui/fake_shell_host.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/ini_controls.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/quote_list.h"
#include "live/ui/edit_list_base_form.h"
#include "live/ui/get_symbol_form.h"
#include "live/ui/live_windows.h"
#include "live/ui/quote_list_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace quote_list_form_test {

// The broker's connection: connected (ticks reach the listeners) or not
// there and declined.
class QuoteFormFeed : public IIBConnection {
public:
    bool connected = true;
    int asked = 0;
    int next_id = 1;
    std::map<std::string, TIBTickCallback> ticks;
    bool ConnectionExists() const override { return connected; }
    bool IsConnected() const override { return connected; }
    bool ConfirmConnection() override {
        ++asked;
        return connected;
    }
    int NextRequestId() override { return next_id++; }
    void RequestForexQuotes(int, const std::string& pair, TIBTickCallback on_tick) override { ticks[pair] = on_tick; }
    void CancelRequest(int) override {}
};

std::string QuoteFormRead(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class QuoteFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_list_ = SetGlobalListenerList(&listeners_);
        previous_feed_ = SetIBConnection(&feed_);
        StartQuoteService();
        host_.show();
    }
    void TearDown() override {
        host_.CloseAll();
        StopQuoteService();
        LiveWindowHost() = {};
        SetIBConnection(previous_feed_);
        SetGlobalListenerList(previous_list_);
    }
    TQuoteListForm* Open() { return static_cast<TQuoteListForm*>(CreateQuotesWindow(host_)); }
    std::string Header(TQuoteListForm* w, int c) {
        const QTableWidgetItem* item = w->Grid()->horizontalHeaderItem(c);
        return item ? item->text().toStdString() : std::string();
    }
    std::string Cell(TQuoteListForm* w, int r, int c) {
        const QTableWidgetItem* item = w->Grid()->item(r, c);
        return item ? item->text().toStdString() : std::string();
    }
    // The symbol prompt answered with `typed` and OK.
    void TypeSymbolWhenAsked(const QString& typed) {
        WhenModalShown([typed](QWidget* w) {
            auto* form = qobject_cast<TGetSymbolForm*>(w);
            ASSERT_NE(form, nullptr);
            form->SymbolCombo->setEditText(typed);
            form->OKButton->click();
        });
    }
    void RightClickCell(TQuoteListForm* w, int r, int c) {
        QTableWidget* grid = w->Grid();
        const QPoint at = grid->visualRect(grid->model()->index(r, c)).center();
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &menu);
        w->PopupMenu()->close();
    }
    void ChooseColumn(TQuoteListForm* w, QAction* command, int code) {
        command->trigger();
        w->ColumnMenu()->close();
        w->ColumnMenuAction(code)->trigger();
    }

    TTestBase base_;
    TFakeShellHost host_;
    QuoteFormFeed feed_;
    TListenerList listeners_{[] { return kDataFeedIB; }};
    TScriptedPrompt prompt_;

private:
    TListenerList* previous_list_ = nullptr;
    IIBConnection* previous_feed_ = nullptr;
};

TEST_F(QuoteFormTest, SymbolsAddedFromThePromptFollowTheListenerAndKeepTheirOrder) {
    int box = 0;
    host_.SetActiveChartBox(reinterpret_cast<TQvChartBox*>(&box));
    std::vector<std::string> entered;
    LiveWindowHost().set_symbol_entry = [&](const std::string& s) { entered.push_back(s); };
    TQuoteListForm* w = Open();
    EXPECT_EQ(w->windowTitle(), "Quote");
    EXPECT_EQ(host_.ActiveChartBox(), nullptr);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(Header(w, c), (std::vector<std::string>{"Symbol", "Last", "Open", "High", "Low", "Net", ""}[c]));
    EXPECT_EQ(w->Grid()->columnCount(), 50);

    // " es " typed into the prompt of "Add Symbol..." on the empty grid.
    RightClickCell(w, 3, 2);
    EXPECT_FALSE(w->InsertSymbolAction->isEnabled());
    TypeSymbolWhenAsked(" es ");
    w->AddSymbolAction->trigger();
    EXPECT_EQ(Cell(w, 0, 0), "ES");
    EXPECT_EQ(ReadIniList("Symbols").items.front(), "ES");
    // Enter in the grid adds below the nearest row with a symbol.
    w->Grid()->setCurrentCell(5, 1);
    TypeSymbolWhenAsked("nq");
    QTest::keyClick(w->Grid(), Qt::Key_Return);
    EXPECT_EQ(Cell(w, 1, 0), "NQ");
    EXPECT_EQ(ReadIniList("Symbols").items, (std::vector<std::string>{"NQ", "ES"}));
    // Cancel adds nothing.
    WhenModalShown([](QWidget* d) { static_cast<TGetSymbolForm*>(d)->CancelButton->click(); });
    w->AddSymbolAction->trigger();
    ASSERT_EQ(ProgramQuoteList()->Count(), 2);

    // The listener's ticks rewrite the row.
    feed_.ticks.at("ES")(14, 46000.5, 100.0);
    feed_.ticks.at("ES")(4, 46000.5, 99.25);
    EXPECT_EQ(Cell(w, 0, 1), "99.25");
    EXPECT_EQ(Cell(w, 0, 2), "100");
    EXPECT_EQ(Cell(w, 0, 5), "-0.75");
    EXPECT_EQ(w->Grid()->item(0, 5)->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(w->Grid()->item(0, 0)->background().color(), QColor(255, 255, 0xE8));
    EXPECT_EQ(w->Grid()->item(0, 0)->foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(w->Grid()->item(0, 1)->toolTip(), "99.25");

    // Dragging NQ above ES moves the row on screen only.
    QTableWidget* grid = w->Grid();
    const QPoint nq = grid->visualRect(grid->model()->index(1, 0)).center();
    const QPoint es = grid->visualRect(grid->model()->index(0, 3)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, nq);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, es);
    EXPECT_EQ(Cell(w, 0, 0), "NQ");
    EXPECT_EQ(Cell(w, 1, 0), "ES");
    EXPECT_EQ(entered, std::vector<std::string>{"NQ"});   // the symbol cell was clicked

    // "Insert symbol above" the current row; "Delete symbol" keeps the row count.
    RightClickCell(w, 1, 0);
    EXPECT_EQ(w->InsertSymbolAction->text(), "Insert symbol above \"ES\"");
    EXPECT_EQ(w->DeleteSymbolAction->text(), "Delete symbol \"ES\"");
    TypeSymbolWhenAsked("CL");
    w->InsertSymbolAction->trigger();
    EXPECT_EQ(Cell(w, 1, 0), "CL");
    EXPECT_EQ(Cell(w, 2, 0), "ES");
    const int rows = grid->rowCount();
    RightClickCell(w, 1, 3);
    w->DeleteSymbolAction->trigger();
    EXPECT_EQ(Cell(w, 1, 0), "ES");
    EXPECT_EQ(grid->rowCount(), rows);
    EXPECT_EQ(listeners_.FindListener("CL"), nullptr);

    // Closing saves the list in the order the symbols were added.
    const int width = w->width();
    w->close();
    QApplication::processEvents();
    const std::string saved = QuoteFormRead(ProgramQuoteList()->Path());
    ASSERT_NE(saved.find("ES"), std::string::npos) << saved;
    EXPECT_LT(saved.find("ES"), saved.find("NQ"));
    EXPECT_EQ(ProgramQuoteList()->Count(), 0);
    EXPECT_EQ(listeners_.Count(), 0);
    // Reopened, the rows come back in that order, and the window where it was.
    TQuoteListForm* again = Open();
    EXPECT_EQ(Cell(again, 0, 0), "ES");
    EXPECT_EQ(Cell(again, 1, 0), "NQ");
    EXPECT_EQ(ReadMainIniInteger("quoteWindow", "Width", 0), width);
}

TEST_F(QuoteFormTest, ColumnsAreChangedAddedDeletedDraggedAndSortedFromTheMenus) {
    TQuoteListForm* w = Open();
    for (const char* s : {"ES", "AA", "NQ"}) {
        TypeSymbolWhenAsked(s);
        RightClickCell(w, 5, 0);
        w->AddSymbolAction->trigger();
    }
    // The symbol column can be neither changed nor deleted.
    RightClickCell(w, 0, 0);
    EXPECT_FALSE(w->ChangeColumnAction->isEnabled());
    EXPECT_EQ(w->ChangeColumnAction->text(), "Cannot change \"Symbol\" column");
    EXPECT_EQ(w->DeleteColumnAction->text(), "Cannot delete \"Symbol\" column");
    EXPECT_FALSE(w->ColumnMenuAction(kQuoteBid)->isVisible());
    EXPECT_FALSE(w->ColumnMenuAction(kQuoteAskSize)->isVisible());
    EXPECT_TRUE(w->ColumnMenuAction(kQuoteSettle)->isVisible());

    RightClickCell(w, 0, 2);
    EXPECT_EQ(w->ChangeColumnAction->text(), "Change column \"Open\"");
    ChooseColumn(w, w->ChangeColumnAction, kQuoteVolume);
    EXPECT_EQ(Header(w, 2), "Volume");
    RightClickCell(w, 0, 1);
    EXPECT_EQ(w->AddColumnAction->text(), "Add column after \"Last\"");
    ChooseColumn(w, w->AddColumnAction, kQuoteTick);
    EXPECT_EQ(Header(w, 2), "Tick");
    EXPECT_EQ(Header(w, 3), "Volume");
    EXPECT_EQ(Header(w, 7), "");
    // The layout was saved with each choice.
    std::string layout = QuoteFormRead(GetAlertsFolder() + "/QuoteGrid.qv");
    EXPECT_NE(layout.find("columnHeader=\"Tick\""), std::string::npos) << layout;
    // Ticks are right-aligned.
    EXPECT_TRUE(w->Grid()->item(0, 2)->textAlignment() & Qt::AlignRight);
    // Deleting a column shifts the types left.
    RightClickCell(w, 0, 2);
    EXPECT_EQ(w->DeleteColumnAction->text(), "Delete column \"Tick\"");
    w->DeleteColumnAction->trigger();
    EXPECT_EQ(Header(w, 2), "Volume");
    EXPECT_EQ(Header(w, 3), "High");
    // A header dragged moves its type; the grid's own columns stay in place.
    QHeaderView* header = w->Grid()->horizontalHeader();
    header->moveSection(1, 3);
    EXPECT_EQ(Header(w, 1), "Volume");
    EXPECT_EQ(Header(w, 3), "Last");
    EXPECT_EQ(header->visualIndex(3), 3);

    // A header click sorts by Symbol, from Z to A first; Last does not sort.
    const auto click = [&](int c) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(c) + 5, 5));
    };
    click(0);
    EXPECT_EQ(Cell(w, 0, 0) + Cell(w, 1, 0) + Cell(w, 2, 0) + Cell(w, 3, 0), "NQESAA");
    click(0);
    EXPECT_EQ(Cell(w, 0, 0) + Cell(w, 1, 0) + Cell(w, 2, 0) + Cell(w, 3, 0), "AAESNQ");
    click(3);
    EXPECT_EQ(Cell(w, 0, 0) + Cell(w, 1, 0) + Cell(w, 2, 0), "AAESNQ");

    // "Delete All..." asks first.
    RightClickCell(w, 0, 0);
    prompt_.Answer(kMrYes);
    w->DeleteAllAction->trigger();
    ASSERT_FALSE(prompt_.questions.empty());
    EXPECT_EQ(prompt_.questions.back().text, "Are you sure you want to\n\rdelete all quotes?");
    EXPECT_EQ(ProgramQuoteList()->Count(), 0);
    EXPECT_EQ(Cell(w, 0, 0), "");
}

TEST_F(QuoteFormTest, AFullLayoutLeavesNoRoomAndALoadAsksToConnectOnce) {
    std::ofstream layout(GetAlertsFolder() + "/QuoteGrid.qv");
    layout << "<quoteGrid><columns>";
    for (int i = 0; i < 60; ++i) layout << "<column columnType=\"" << (i ? 3 : 33) << "\" columnHeader=\"C" << i << "\"/>";
    layout << "</columns></quoteGrid>";
    layout.close();
    std::ofstream(GetAlertsFolder() + "/quotes.qv")
        << "<QV6 version=\"6.01\"><quotes><quote symbol=\"ES\"/><quote symbol=\"NQ\"/><quote symbol=\"CL\"/>"
           "</quotes></QV6>";
    feed_.connected = false;
    TQuoteListForm* w = Open();
    EXPECT_EQ(feed_.asked, 1);
    EXPECT_EQ(Header(w, 49), "C49");
    EXPECT_EQ(Cell(w, 2, 0), "CL");
    EXPECT_EQ(w->Grid()->item(2, 0)->foreground().color(), QColor(192, 192, 192));
    RightClickCell(w, 0, 4);
    ChooseColumn(w, w->AddColumnAction, kQuoteVolume);
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"No Columns available"});
    EXPECT_EQ(Header(w, 5), "C5");
}

// A quotes.qv the system refuses: every change says so with the system's
// reason and the list stays in the window; closing the window while the
// change is unwritten says why and asks whether to close without it: No
// keeps the window with its list, and with the fault gone the close writes
// the whole list; Yes closes, the file as it was. Made as root would meet
// them: a file its owner made read-only, a folder in the file's place.
TEST_F(QuoteFormTest, AListItsFileRefusesIsKeptOrLeftAsTheUserChooses) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make_fault, remove_fault;
        const char* why;
    };
    const Case cases[] = {
        {"read-only file", [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::group_read); },
         [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write); },
         "The file is read-only"},
        {"a folder in its place",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directories(p / "inside");
         },
         [](const fs::path& p) { fs::remove_all(p); }, "it is not a file"},
    };
    for (const Case& c : cases) {
        TScriptedPrompt prompt;
        TQuoteListForm* w = Open();
        TypeSymbolWhenAsked("ES");
        RightClickCell(w, 5, 0);
        w->AddSymbolAction->trigger();
        const fs::path path = ProgramQuoteList()->Path();
        ASSERT_NE(QuoteFormRead(path.string()).find("\"ES\""), std::string::npos) << c.name << ": written at once";
        c.make_fault(path);

        TypeSymbolWhenAsked("NQ");
        RightClickCell(w, 5, 0);
        w->AddSymbolAction->trigger();
        ASSERT_EQ(prompt.messages.size(), 1u) << c.name;
        EXPECT_EQ(prompt.messages[0].rfind("Unable to save the quote list \"" + path.string() + "\": " + c.why, 0), 0u)
            << c.name << ": " << prompt.messages[0];
        EXPECT_EQ(ProgramQuoteList()->Count(), 2) << c.name;
        EXPECT_EQ(Cell(w, 1, 0), "NQ") << c.name;

        // Closing cannot write it: asked, No keeps the window with its list.
        prompt.Answer(kMrNo);
        w->close();
        QApplication::processEvents();
        EXPECT_FALSE(w->IsClosed()) << c.name;
        ASSERT_EQ(prompt.questions.size(), 1u) << c.name;
        const std::string& asked = prompt.questions[0].text;
        EXPECT_EQ(asked.rfind("Unable to save the quote list \"" + path.string() + "\": " + c.why, 0), 0u) << asked;
        EXPECT_TRUE(asked.ends_with("Do you want to close without saving?")) << asked;
        EXPECT_EQ(prompt.questions[0].buttons, kBtnYes | kBtnNo) << c.name;
        EXPECT_EQ(prompt.messages.size(), 1u) << c.name;
        EXPECT_EQ(ProgramQuoteList()->Count(), 2) << c.name;

        c.remove_fault(path);
        w->close();
        QApplication::processEvents();
        EXPECT_TRUE(w->IsClosed()) << c.name;
        const std::string saved = QuoteFormRead(path.string());
        EXPECT_NE(saved.find("\"ES\""), std::string::npos) << c.name << ": " << saved;
        EXPECT_NE(saved.find("\"NQ\""), std::string::npos) << c.name << ": " << saved;
        EXPECT_EQ(prompt.messages.size(), 1u) << c.name;
        EXPECT_EQ(prompt.questions.size(), 1u) << c.name;

        // Refused again, Yes leaves without the newest symbol.
        w = Open();
        c.make_fault(path);
        TypeSymbolWhenAsked("YM");
        RightClickCell(w, 5, 0);
        w->AddSymbolAction->trigger();
        ASSERT_EQ(prompt.messages.size(), 2u) << c.name;
        prompt.Answer(kMrYes);
        w->close();
        QApplication::processEvents();
        EXPECT_TRUE(w->IsClosed()) << c.name;
        EXPECT_EQ(prompt.questions.size(), 2u) << c.name;
        c.remove_fault(path);
        if (fs::exists(path)) {
            EXPECT_EQ(QuoteFormRead(path.string()), saved) << c.name;
        }
        fs::remove(path);
    }
}

TEST_F(QuoteFormTest, SymbolPromptAndSymbolHistoryEditor) {
    WriteIniList("Symbols", {"ES", "NQ", "CL"}, false);
    {
        TGetSymbolForm prompt;
        EXPECT_EQ(prompt.windowTitle(), "Symbol");
        EXPECT_EQ(prompt.SymbolCombo->count(), 3);
        prompt.SymbolCombo->setEditText("  ");
        EXPECT_FALSE(prompt.OKButton->isEnabled());
        prompt.SymbolCombo->setEditText(" x");
        EXPECT_TRUE(prompt.OKButton->isEnabled());
    }
    TEditListBaseForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Edit Symbol History");
    ASSERT_EQ(form.ListBox->count(), 3);
    form.ListBox->setCurrentRow(0);
    EXPECT_FALSE(form.UpButton->isEnabled());
    form.DownButton->click();
    EXPECT_EQ(form.ListBox->currentItem()->text(), "ES");
    EXPECT_EQ(form.ListBox->currentRow(), 1);
    form.ListBox->setCurrentRow(2);
    EXPECT_FALSE(form.DownButton->isEnabled());
    form.DeleteButton->click();   // the last: the one before is selected
    EXPECT_EQ(form.ListBox->currentItem()->text(), "ES");
    form.SortedCheck->click();
    EXPECT_FALSE(form.UpButton->isEnabled());
    EXPECT_FALSE(form.DownButton->isEnabled());
    form.OKButton->click();
    const TIniList saved = ReadIniList("Symbols");
    EXPECT_EQ(saved.items, (std::vector<std::string>{"ES", "NQ"}));
    EXPECT_TRUE(saved.sorted);

    // "Clear All" asks; Cancel writes nothing.
    TEditListBaseForm again;
    again.show();
    prompt_.Answer(kMrYes);
    again.ClearAllButton->click();
    EXPECT_EQ(prompt_.questions.back().text, "Are you sure you want to delete your symbol history?");
    EXPECT_EQ(again.ListBox->count(), 0);
    EXPECT_FALSE(again.ClearAllButton->isEnabled());
    again.CancelButton->click();
    EXPECT_EQ(ReadIniList("Symbols").items.size(), 2u);
}

}  // namespace quote_list_form_test
