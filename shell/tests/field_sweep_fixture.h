// The fixture of the field walk: a main window with a demo chart, every way
// into a dialog a user takes (the menus, the chart pane's popup, the right
// clicks of the tool buttons and of the wave buttons of the Fibonacci price
// window), and the sweep of one typed value through a dialog's number
// fields: each value is either refused (a message naming the field, the
// dialog open, the settings files and the workspace unchanged) or kept (the
// dialog opened again shows it and it is in a file).
#pragma once
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/time_study_pane_manager.h"
#include "common/number_text.h"
#include "common/tests/comma_locale.h"
#include "core/global_options.h"
#include "core/price_format.h"
#include "core/scripted_prompt.h"
#include "core/ui/daylight_savings_crossover_form.h"
#include "core/ui/date_field.h"
#include "core/ui/number_field.h"
#include "core/ui/simple_price_edit.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/ui/scan_forms.h"
#include "live/ui/scan_host.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/base/study_services.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/demo_swings.h"
#include "shell/ui/live_services.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "chart/ui/indicator_option_forms.h"
#include "studies/study.h"
#include "studies/ui/indicator_panel_table.h"
#include "studies/ui/pane_studies.h"
#include "studies/ui/setup_studies_plugin.h"
#include "studies/ui/studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/run_report_form.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>
#include <QStackedWidget>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace field_sweep_ui_test {

inline const char* const kValues[] = {"0,5", "0.5", "", "  ", "abc", "-5", "0", "99999999999", "1,234.5", "1e3"};

// A way to open a dialog, by the path a user takes.
struct TOpener {
    std::string path;
    std::function<void()> open;
};

// The number fields of a dialog, in the order of the focus chain.
// The fields of `dialog` that `wanted` picks and the user can reach.
inline std::vector<QWidget*> ReachableFieldsOf(QWidget* dialog, const std::function<bool(QWidget*)>& wanted) {
    std::vector<QWidget*> out;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (wanted(w) && w->isEnabled() && std::find(out.begin(), out.end(), w) == out.end()) {
            // Hidden itself (not only behind another tab page): not a field the user can reach.
            bool hidden = false;
            for (QWidget* p = w; p && p != dialog; p = p->parentWidget())
                if (p->isHidden() && !(p->parentWidget() && p->parentWidget()->inherits("QStackedWidget"))) hidden = true;
            if (!hidden) out.push_back(w);
        }
    return out;
}

inline std::vector<QWidget*> NumberFieldsOf(QWidget* dialog) {
    return ReachableFieldsOf(dialog, [](QWidget* w) {
        return qobject_cast<TNumberField*>(w) || qobject_cast<TIntSpinBox*>(w) || qobject_cast<TRealSpinBox*>(w) ||
               qobject_cast<TSimplePriceEdit*>(w);
    });
}

inline std::vector<QWidget*> DateFieldsOf(QWidget* dialog) {
    return ReachableFieldsOf(dialog, [](QWidget* w) { return qobject_cast<TDateField*>(w) != nullptr; });
}

// Plain Qt number controls left outside the one number field.
inline std::vector<std::string> PlainNumberControlsOf(QWidget* dialog) {
    std::vector<std::string> out;
    for (QAbstractSpinBox* s : dialog->findChildren<QAbstractSpinBox*>())
        if ((qobject_cast<QSpinBox*>(s) || qobject_cast<QDoubleSpinBox*>(s)) && !qobject_cast<TIntSpinBox*>(s) &&
            !qobject_cast<TRealSpinBox*>(s) && s->isVisible())
            out.push_back(s->objectName().toStdString());
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
        if (e->validator() && e->isVisible() && !qobject_cast<TSimplePriceEdit*>(e) &&
            !qobject_cast<QAbstractSpinBox*>(e->parentWidget()))  // a spin box's own line edit
            out.push_back(e->objectName().toStdString());
    return out;
}

// The text to type back into a field to restore it (a spin box keeps its own suffix).
inline QString TypedText(QWidget* field) {
    if (auto* s = qobject_cast<QAbstractSpinBox*>(field)) {
        if (auto* i = qobject_cast<QSpinBox*>(s)) return i->cleanText();
        if (auto* d = qobject_cast<QDoubleSpinBox*>(s)) return d->cleanText();
    }
    if (auto* e = qobject_cast<QLineEdit*>(field)) return e->text();
    return {};
}

inline QString FieldText(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field)) return e->text();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(field)) return s->text();
    return {};
}

// The number a field's text shows (a "%" or other suffix left out); false for none.
inline bool ShownNumber(QWidget* field, double& value) {
    QString text = FieldText(field).trimmed();
    if (auto* s = qobject_cast<QSpinBox*>(field)) text = s->cleanText();
    if (auto* s = qobject_cast<QDoubleSpinBox*>(field)) text = s->cleanText();
    while (!text.isEmpty() && !text.back().isDigit()) text.chop(1);
    if (auto* price = qobject_cast<TSimplePriceEdit*>(field)) {
        const auto v = ReadPriceText(text.toStdString(), price->PriceType());
        if (v) value = *v;
        return v.has_value();
    }
    return numtext::ReadTyped(text.toStdString(), value);
}

// The number a field with a rule of its own gives a text that is no number.
// (A number of the field's range is itself; none when the field has no rule of its own.)
inline std::optional<double> OwnRuleNumber(QWidget* field, const char* typed) {
    TNumberRule rule;
    if (auto* f = qobject_cast<TNumberField*>(field)) rule = f->Rule();
    else if (auto* i = qobject_cast<TIntSpinBox*>(field)) rule = i->Rule();
    else if (auto* d = qobject_cast<TRealSpinBox*>(field)) rule = d->Rule();
    if (!rule.blank && !rule.otherwise) return std::nullopt;
    double v = 0;
    if (!ReadFieldNumber({}, typed, rule, v).isEmpty()) return std::nullopt;
    return v;
}

// The button that ends the dialog keeping what was typed: its OK, or, in a
// window that acts as its numbers change and has no Cancel, its Close (which
// leaves it whatever the fields hold, dropping a text a field refuses).
inline QPushButton* OkButtonOf(QDialog& d) {
    QPushButton* close = nullptr;
    bool cancel = false;
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        const QString name = b->objectName();
        QString text = b->text();
        text.remove('&');
        if (!b->isVisible() || !b->isEnabled()) continue;
        if (name == "OKButton" || name == "cmdOK" || name == "cmdOk" || text == "OK" || text == "Ok") return b;
        if (text == "Close") close = b;
        if (text == "Cancel") cancel = true;
    }
    return cancel ? nullptr : close;
}

// Whether a number is one of the field's own (range and decimals).
inline bool Takes(QWidget* field, double v) {
    TNumberRule rule;
    if (auto* f = qobject_cast<TNumberField*>(field)) rule = f->Rule();
    else if (auto* s = qobject_cast<QSpinBox*>(field)) rule = {double(s->minimum()), double(s->maximum()), 0, {}, {}};
    else if (auto* s = qobject_cast<QDoubleSpinBox*>(field)) rule = {s->minimum(), s->maximum(), s->decimals(), {}, {}};
    else return true;  // a price edit takes any price
    rule.blank.reset();
    rule.otherwise.reset();
    double read = 0;
    return ReadFieldNumber({}, numtext::Shortest(v).c_str(), rule, read).isEmpty();
}

// Whether `popup` (a drop-down list, a calendar) belongs to a control of `window`.
inline bool OpenedBy(const QWidget* popup, const QWidget* window) {
    for (const QObject* o = popup; o; o = o->parent())
        if (o == window) return true;
    return false;
}

// Closes a dialog as a user does: its Cancel (or Close) button, else Esc's reject.
inline void CancelDialog(QDialog& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        QString text = b->text();
        text.remove('&');
        if (b->isVisible() && b->isEnabled() && (text == "Cancel" || text == "Close")) {
            b->click();
            break;
        }
    }
    if (d.isVisible()) d.reject();
    if (d.isVisible()) d.done(QDialog::Rejected);
}

inline bool SameNumber(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

class FieldSweepBase : public TDemoChartFixture {
protected:
    virtual const char* LocaleName() const = 0;
    void SetUp() override {
        locale_ = std::make_unique<TNumericLocale>(LocaleName());
        if (std::string(LocaleName()) != "C") QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TDemoChartFixture::SetUp();
        ReadGlobalOptions();
        ClearStartupFormMakers();
        ClearIndicatorOptionForms();
        RegisterStudies();  // as the program starts: bands, indicators, the ATR alert, setups
        RegisterToolsWindows();
        RegisterSwings();
        RegisterSetupStudies();
        RegisterScanForms();
        prompt_ = std::make_unique<TScriptedPrompt>();
        // A way in that would drop the swings an earlier dialog made is taken
        // as a user takes it to reach its dialog.
        prompt_->AnswerEach(TQvChartBox::kUnsavedSwingsQuestion, kMrYes);
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallLiveMainServices(*main_);
        InstallScanHost(*main_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        CreateStartupForms(*main_);
        window_ = OpenChartWithTab(*main_, 3, true);
        ASSERT_TRUE(window_);
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        if (main_) main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        prompt_.reset();
        StopProgramServices();
        SetScanHost(nullptr);
        StudyServices() = TStudyServices{};
        RegisterChartBoxIndicators({});
        SetOptionFormRunner(nullptr);
        PendingForms() = {};
        ClearStartupFormMakers();
        MainFormServices().create_alert_list = nullptr;
        MainFormServices().free_lists = nullptr;
        MainFormServices().add_pane_alert = nullptr;
        ClearIndicatorOptionForms();
        TDemoChartFixture::TearDown();
        QLocale::setDefault(QLocale::c());
        locale_.reset();
    }

    // QV.INI, QvDesk.Ini and the workspace files as they stand.
    std::map<std::string, std::string> Stored() const {
        std::map<std::string, std::string> all;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(base_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec || !it->is_regular_file(ec)) continue;
            std::string name = it->path().filename().string();
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::string ext = it->path().extension().string();
            if (name != "qv.ini" && name != "qvdesk.ini" && ext != ".qvw") continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            all[it->path().string()] = s.str();
        }
        return all;
    }
    // Whether a line that differs between the two holds `value` as one of its numbers.
    static bool StoredAsChanged(const std::map<std::string, std::string>& before,
                                const std::map<std::string, std::string>& after, double value) {
        for (const auto& [file, text] : after) {
            // Lines are told apart by the section they stand in, as keys repeat across sections.
            auto sectioned = [](const std::string& all) {
                std::vector<std::string> out;
                std::istringstream in(all);
                std::string section;
                for (std::string line; std::getline(in, line);) {
                    if (!line.empty() && line[0] == '[') section = line;
                    out.push_back(section + "\n" + line);
                }
                return out;
            };
            std::set<std::string> old_lines;
            if (auto it = before.find(file); it != before.end())
                for (const std::string& line : sectioned(it->second)) old_lines.insert(line);
            for (const std::string& placed : sectioned(text)) {
                if (old_lines.count(placed)) continue;
                const std::string line = placed.substr(placed.find('\n') + 1);
                std::string token;
                for (size_t i = 0; i <= line.size(); ++i) {
                    const char c = i < line.size() ? line[i] : ' ';
                    if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+') {
                        token += c;
                        continue;
                    }
                    double v = 0;
                    if (!token.empty() && numtext::Read(token, v) && SameNumber(v, value)) return true;
                    token.clear();
                }
            }
        }
        return false;
    }

    // Runs `opener`; `act` gets the first new modal dialog it shows, while it is up.
    // False when none came up.
    bool WithDialog(const TOpener& opener, const std::function<void(QDialog&)>& act) {
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before.insert(w);
        bool acted = false;
        std::set<QWidget*> passed;  // the dialogs of the way in, left open under the one walked
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();  // no context menu blocks the walk
            // The newest window shown modally since the way in was taken.
            QWidget* m = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal() && !before.count(w) && !qobject_cast<QMenu*>(w)) m = w;
            if (QWidget* top = QApplication::activeModalWidget(); top && top->isVisible() && !before.count(top)) m = top;
            if (!m) return;
            auto* d = qobject_cast<QDialog*>(m);
            // A dialog the way in passes through on its way to the one walked.
            if (d && !acted && step_ && step_(*d)) {
                passed.insert(d);
                return;
            }
            if (!d || acted) {
                // A second box the way in opens after the first is closed unworked.
                if (d) CancelDialog(*d);
                else m->close();
                return;
            }
            acted = true;
            // A further box the dialog opens while it is worked (a question, a
            // second dialog) is closed, so that nothing waits for a user.
            QTimer guard;
            guard.setInterval(10);
            QObject::connect(&guard, &QTimer::timeout, [&] {
                // A list the dialog itself opened is the one being worked.
                if (QWidget* popup = QApplication::activePopupWidget(); popup && !OpenedBy(popup, d)) popup->close();
                for (QWidget* other : QApplication::topLevelWidgets()) {
                    if (other == d || !other->isVisible() || !other->isModal() || before.count(other) ||
                        passed.count(other))
                        continue;
                    if (auto* box = qobject_cast<QDialog*>(other)) CancelDialog(*box);
                    else other->close();
                }
            });
            guard.start();
            d->activateWindow();
            // Keys are typed into the focused widget: the dialog must have the keyboard.
            EXPECT_TRUE(QTest::qWaitForWindowActive(d, kTestWaitMs)) << d->windowTitle().toStdString();
            if (prepare_) prepare_(*d);
            act(*d);
            if (d->isVisible()) CancelDialog(*d);
            guard.stop();
        });
        watch.start();
        opener.open();
        QApplication::processEvents();
        watch.stop();
        LineToolSlot().CancelCurrentTool();  // a tool dialog's OK starts its tool
        // Tool windows it opened go again, so the next opening starts alike.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.count(w) && w != main_.get() && !qobject_cast<QMenu*>(w)) w->close();
        QApplication::processEvents();
        return acted;
    }

    // Every way into a dialog: menu items, the chart popup, the main
    // window's buttons right-clicked and the wave buttons of the Fibonacci
    // price window right-clicked.
    std::vector<TOpener> Openers() {
        std::vector<TOpener> out;
        std::function<void(QMenu*, const std::string&)> items = [&](QMenu* menu, const std::string& path) {
            emit menu->aboutToShow();
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible()) continue;
                QString text = a->text();
                text.remove('&');
                const std::string item = path + " > " + text.toStdString();
                if (a->menu()) {
                    items(a->menu(), item);
                    continue;
                }
                bool skip = a->isCheckable();
                for (const char* word : {"Exit", "Close", "Print", "Delete", "Remove", "Erase", "Clear", "Workspace",
                                         "Reset", "Restore", "Backup", "Cascade", "Tile", "Arrange", "Minimize",
                                         "Maximize", "Show Log", "Open", "Save", "Import", "Export", "Email", "FTP",
                                         "Capture", "Copy", "Paste", "Help", "About"})
                    if (item.find(word) != std::string::npos) skip = true;
                if (skip) continue;
                QPointer<QAction> action(a);
                out.push_back({item, [this, action] {
                                   main_->UpdateCommandStates();
                                   if (action && action->isEnabled()) action->trigger();
                               }});
            }
        };
        for (QAction* top : main_->menuBar()->actions()) {
            QString text = top->text();
            text.remove('&');
            if (top->menu()) items(top->menu(), text.toStdString());
        }
        if (QMenu* popup = window_->CurrentChartPopup()) items(popup, "Chart popup");
        // The indicator items of the main window's Indicators menu, by name,
        // wherever the menu keeps them.
        if (QMenu* indicators = main_->CommandMenu(TCommandId::Indicators1))
            for (QAction* a : indicators->findChildren<QAction*>()) {
                // Those the walk of the menus meets already are left to it.
                if (!a->objectName().startsWith("mnuti") || a->menu() || (a->isVisible() && !a->isCheckable())) continue;
                QPointer<QAction> action(a);
                out.push_back({"Indicators > " + a->objectName().toStdString(), [this, action] {
                                   main_->UpdateCommandStates();
                                   if (action) action->trigger();
                               }});
            }
        if (auto* tools = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::ShowLineToolsButton)))
            tools->click();
        QApplication::processEvents();
        int n = 0;
        QList<QToolButton*> buttons = main_->findChildren<QToolButton*>();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != main_.get() && top->isVisible())
                for (QToolButton* b : top->findChildren<QToolButton*>())
                    if (!buttons.contains(b)) buttons.append(b);
        for (QToolButton* b : buttons) {
            if (!b->isVisible() || !b->isEnabled()) continue;
            QPointer<QToolButton> button(b);
            const QString name = b->objectName().isEmpty() ? b->toolTip() : b->objectName();
            out.push_back({"Right click on " + (name.isEmpty() ? QString::number(n) : name).toStdString(),
                           [this, button] {
                               if (!button) return;
                               // A palette an earlier way in closed is opened again, as a user does.
                               if (!button->window()->isVisible() && button->window() != main_.get()) {
                                   button->window()->show();
                                   QApplication::processEvents();
                               }
                               if (button->isVisible()) QTest::mouseClick(button, Qt::RightButton, {}, QPoint(3, 3));
                           }});
            ++n;
        }
        for (int wave = 0; wave < 6; ++wave)
            out.push_back({"Fibonacci price window, right click on wave button " + std::to_string(wave + 1), [this, wave] {
                               if (auto* fib = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::xcmdFibPrice)))
                                   fib->click();
                               QApplication::processEvents();
                               for (QWidget* w : QApplication::topLevelWidgets())
                                   if (auto* form = qobject_cast<TfrmFibPrice*>(w); form && form->isVisible()) {
                                       QList<QToolButton*> waves;
                                       for (QToolButton* b : form->findChildren<QToolButton*>())
                                           if (b->isVisible() && b->isEnabled() && b->text().startsWith('W')) waves.append(b);
                                       if (wave < waves.size())
                                           QTest::mouseClick(waves[wave], Qt::RightButton, {}, QPoint(3, 3));
                                   }
                           }});
        return out;
    }

    // Types `text` over what the field holds, as keys into the widget that has the focus.
    static void TypeInto(QWidget* field, const QString& text) {
        // A field on a tab page behind another: the user brings its page forward first.
        for (QWidget* page = field; page; page = page->parentWidget()) {
            QWidget* stack = page->parentWidget();
            auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
            if (tabs && tabs->indexOf(page) >= 0) tabs->setCurrentWidget(page);
        }
        field->setFocus(Qt::MouseFocusReason);
        WaitFor([field] { return field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()); });
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : field;
        if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(field)) s->selectAll();
        QTest::keyClick(target, Qt::Key_Delete);
        QTest::keyClicks(target, text);
    }
    // Clicks the button `name` of `in`, which must be there and enabled.
    static void ClickButton(QWidget* in, const char* name) {
        auto* b = in->findChild<QPushButton*>(name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // "Exchanges" given a new symbol type: its name, its opening and closing
    // times as typed, five hours behind GMT, daylight saving by `rule`
    // (chosen from its list by the keys, as a user does), then Save.
    static void SaveNewExchange(QWidget* exchanges, const QString& name, const QString& open, const QString& close,
                                const QString& rule) {
        ClickButton(exchanges, "NewButton");
        TypeInto(exchanges->findChild<QLineEdit*>("NameEdit"), name);
        TypeInto(exchanges->findChild<QLineEdit*>("OpenEdit"), open);
        TypeInto(exchanges->findChild<QLineEdit*>("CloseEdit"), close);
        TypeInto(exchanges->findChild<QLineEdit*>("TimeZoneEdit"), "-5");
        TypeInto(exchanges->findChild<QLineEdit*>("DstOffsetEdit"), "60");
        auto* rules = exchanges->findChild<QComboBox*>("RuleCombo");
        ASSERT_TRUE(rules);
        rules->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitFor([rules] { return rules->hasFocus(); }));
        while (rules->currentText() != rule && rules->currentIndex() + 1 < rules->count())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_EQ(rules->currentText(), rule);
        ClickButton(exchanges, "SaveButton");
    }
    // Picks the demo portfolio in every list of `form` that lists portfolios.
    void ChooseDemoPortfolio(QWidget* form) const {
        for (auto* list : form->findChildren<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toInt() == charts_->demo) list->setCurrentRow(i);
    }
    // Types `text` into a cell as a user does: the cell chosen, F2, the text
    // over what it holds in the cell's editor (a line edit or a number box),
    // then Enter or a click on the next cell of its row (or the one before).
    static void TypeIntoCell(QAbstractItemView* grid, int row, int column, const QString& text, bool by_mouse) {
        // A text refused before waits in its editor, which keeps the
        // keyboard: Escape gives it up, as a user does to type anew.
        if (QWidget* waiting = QApplication::focusWidget();
            waiting && waiting != grid && grid->viewport()->isAncestorOf(waiting)) {
            QTest::keyClick(waiting, Qt::Key_Escape);
            QApplication::processEvents();
        }
        grid->setFocus(Qt::MouseFocusReason);
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        // The editor, or its line edit, has the keyboard.
        auto editing = [grid] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus != grid && grid->viewport()->isAncestorOf(focus) ? focus : nullptr;
        };
        ASSERT_TRUE(WaitFor([&] { return editing() != nullptr; })) << "no editor on the cell";
        QWidget* editor = editing();
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->selectAll();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(editor)) s->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        if (by_mouse) {
            const int other = column + 1 < grid->model()->columnCount() ? column + 1 : column - 1;
            const QRect at = grid->visualRect(grid->model()->index(row, other));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
        } else {
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QApplication::processEvents();
    }
    // A rule of "Daylight Savings Crossovers" made as the user makes one:
    // "New", its name, "Save", then the year 2027 typed on the dates grid's
    // blank line. The grid, or none (the failure told) when a step failed.
    static QTableView* NewCrossoverRule(TDaylightSavingsCrossoverForm* form, const QString& name) {
        QTest::mouseClick(form->NewButton, Qt::LeftButton);
        TypeInto(form->NameEdit, name);
        if (!form->SaveButton->isEnabled()) {
            ADD_FAILURE() << "Save stays grey with the rule named";
            return nullptr;
        }
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QTableView* grid = form->DatesGrid;
        if (!grid->isVisible() || grid->model()->rowCount() != 1) {
            ADD_FAILURE() << "no dates grid with a blank line for a year";
            return nullptr;
        }
        TypeIntoCell(grid, 0, 0, "2027", false);
        return grid;
    }
    // A way in through dialogs of their own (`step_`): in each dialog titled
    // as a pair's first, the button named its second is clicked once, as a
    // user does to open the next one.
    static std::function<bool(QDialog&)> ThroughDialogs(std::vector<std::pair<QString, QString>> buttons) {
        return [buttons](QDialog& d) {
            for (const auto& [title, name] : buttons) {
                if (d.windowTitle() != title) continue;
                if (!d.property("walkStepped").toBool()) {
                    d.setProperty("walkStepped", true);
                    if (auto* b = d.findChild<QPushButton*>(name))
                        QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
                }
                return true;
            }
            return false;
        };
    }
    // "DC" > "Date Counts" > "New File": the way into the date count editor,
    // its "New File" pressed once as the list of files shows.
    TOpener DateCountEditorWay() {
        step_ = ThroughDialogs({{"Date Counts", "NewFileBtn"}});
        return {"DC > Date Counts > New File", [this] {
                    if (auto* dc = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::cmdDateFileCounts)))
                        QTest::mouseClick(dc, Qt::LeftButton);
                }};
    }
    // The button that takes what was typed: the one named `ok_name_`, else the dialog's OK.
    QPushButton* TakingButton(QDialog& d) const {
        if (ok_name_.empty()) return OkButtonOf(d);
        auto* b = d.findChild<QPushButton*>(QString::fromStdString(ok_name_));
        return b && b->isVisible() && b->isEnabled() ? b : nullptr;
    }
    // Whether the button that takes what was typed is there but grey.
    bool TakingButtonGrey(QDialog& d) const {
        if (ok_name_.empty()) return false;
        auto* b = d.findChild<QPushButton*>(QString::fromStdString(ok_name_));
        return b && b->isVisible() && !b->isEnabled();
    }
    void PressOk(QDialog& d, bool by_mouse) {
        QPushButton* ok = TakingButton(d);
        if (!ok) return;
        if (by_mouse) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &d;
            QTest::keyClick(target, Qt::Key_Return);
        }
        QApplication::processEvents();
    }

    // One value typed into every field of the dialog `opener` opens, OK
    // pressed; each field that refuses it is named and put back, until the
    // dialog takes the rest; then the dialog opened again shows what was kept.
    void SweepValue(const TOpener& opener, const std::string& title, const char* value, bool by_mouse) {
        const std::string how = std::string(by_mouse ? " (OK clicked)" : " (Enter)");
        const auto before = Stored();
        const int panes = window_->TimeStudies().PaneCount();
        // Fields are told apart by their place in the dialog, as captions repeat across its groups.
        std::map<size_t, double> kept;  // the number a field should show again
        std::map<size_t, double> original;
        std::map<QWidget*, size_t> place;
        bool closed = false;
        bool closes_only = false;
        auto same_dialog = [&](QDialog& d) {
            if (d.windowTitle().toStdString() == title) return true;
            ADD_FAILURE() << opener.path << " <- '" << value << "'" << how << ": opened \""
                          << d.windowTitle().toStdString() << "\" rather than \"" << title << "\"";
            return false;
        };
        const bool opened = WithDialog(opener, [&](QDialog& d) {
            if (!same_dialog(d)) return;
            const std::vector<QWidget*> fields = NumberFieldsOf(&d);
            std::map<QWidget*, QString> was;
            for (size_t i = 0; i < fields.size(); ++i) {
                QWidget* f = fields[i];
                place[f] = i;
                was[f] = TypedText(f);
                double v = 0;
                if (ShownNumber(f, v)) original[i] = v;
            }
            // Fields of one kind (class, range, decimals, own rule) read alike
            // through the one field: the first of each kind takes every value,
            // the others the decimal comma and letters, to keep the walk short.
            std::set<std::string> kinds;
            std::vector<QWidget*> typed_into;
            const bool every_field = std::string(value) == "0,5" || std::string(value) == "abc";
            for (QWidget* f : fields) {
                std::string kind = f->metaObject()->className();
                if (auto* n = qobject_cast<TNumberField*>(f))
                    kind += numtext::Format("%g %g %d %d %d", n->Rule().minimum, n->Rule().maximum, n->Rule().decimals,
                                            n->Rule().blank.has_value(), n->Rule().otherwise.has_value());
                if (auto* sp = qobject_cast<QSpinBox*>(f)) kind += numtext::Format("%d %d", sp->minimum(), sp->maximum());
                if (auto* sp = qobject_cast<QDoubleSpinBox*>(f))
                    kind += numtext::Format("%g %g %d", sp->minimum(), sp->maximum(), sp->decimals());
                if (every_field || kinds.insert(kind).second) typed_into.push_back(f);
            }
            for (QWidget* f : typed_into) TypeInto(f, value);
            std::set<QWidget*> refused;
            bool mouse = by_mouse;
            // A window whose only way to end is its Close: Close leaves it
            // whatever its fields hold, keeping the numbers given.
            if (QPushButton* b = TakingButton(d)) {
                QString text = b->text();
                text.remove('&');
                closes_only = text == "Close";
            }
            for (size_t round = 0; round <= fields.size() + 1 && d.isVisible(); ++round) {
                const size_t told = prompt_->messages.size();
                if (TakingButtonGrey(d)) {
                    // A button that takes the fields only while they hold
                    // numbers stays grey: what was typed is no number of a
                    // field, stays shown, and nothing is written.
                    const std::string row = opener.path + " [" + d.windowTitle().toStdString() + "] <- '" + value + "'" + how;
                    for (QWidget* f : typed_into) {
                        double typed = 0;
                        if (numtext::ReadTyped(value, typed) && Takes(f, typed))
                            ADD_FAILURE() << row << ", " << NumberFieldCaption(f).toStdString() << ": "
                                          << ok_name_ << " went grey on " << typed << ", a number of its range";
                        EXPECT_EQ(FieldText(f), QString(value)) << row << ": the text typed went";
                    }
                    EXPECT_EQ(Stored(), before) << row << ": a grey " << ok_name_ << " wrote to a file";
                    for (QWidget* f : typed_into) {
                        refused.insert(f);
                        TypeInto(f, was[f]);
                    }
                    ++refusals_;
                    continue;
                }
                PressOk(d, mouse);
                // A dialog whose button keeps it open once it has taken the fields is closed as a user then does.
                if (d.isVisible() && finish_ && prompt_->messages.size() == told) finish_(d);
                QApplication::processEvents();
                if (!d.isVisible()) break;
                if (!mouse && prompt_->messages.size() == told) {
                    // Enter presses no button here: noted, and OK is clicked instead.
                    enter_ignored_.insert(opener.path + " [" + d.windowTitle().toStdString() + "]");
                    mouse = true;
                    continue;
                }
                QWidget* focus = QApplication::focusWidget();
                QWidget* field = nullptr;
                for (QWidget* f : fields)
                    if (f == focus || f->isAncestorOf(focus)) field = f;
                const std::string row = opener.path + " [" + d.windowTitle().toStdString() + "] <- '" + value + "'" + how;
                if (!field || refused.count(field)) {
                    ADD_FAILURE() << row << ": OK neither closed the dialog nor named a field ("
                                  << (prompt_->messages.size() > told ? prompt_->messages.back() : "no message") << ")"
                                  << (field ? " on \"" + NumberFieldCaption(field).toStdString() + "\", which shows '" +
                                                  FieldText(field).toStdString() + "' after '" +
                                                  was[field].toStdString() + "' was typed back"
                                            : std::string(" with the keyboard in ") +
                                                  (focus ? focus->metaObject()->className() + std::string(" ") +
                                                               focus->objectName().toStdString()
                                                         : std::string("no widget")));
                    return;
                }
                const std::string name = NumberFieldCaption(field).toStdString();
                EXPECT_GT(prompt_->messages.size(), told) << row << ", " << name << ": refused without a word";
                if (prompt_->messages.size() > told) {
                    EXPECT_NE(prompt_->messages.back().find(name), std::string::npos)
                        << row << ": the message does not name \"" << name << "\": " << prompt_->messages.back();
                }
                EXPECT_EQ(Stored(), before) << row << ", " << name << ": a refusal wrote to a file";
                double typed = 0;
                if (numtext::ReadTyped(value, typed) && Takes(field, typed))
                    ADD_FAILURE() << row << ", " << name << ": refused " << typed << ", a number of its range";
                refused.insert(field);
                ++refusals_;
                TypeInto(field, was[field]);
            }
            closed = !d.isVisible();
            if (!closed) return;
            for (QWidget* f : typed_into) {
                if (refused.count(f)) continue;
                const std::string name = NumberFieldCaption(f).toStdString();
                double expect = 0;
                if (const auto own = OwnRuleNumber(f, value)) {
                    kept[place[f]] = *own;
                } else if (numtext::ReadTyped(value, expect) && (!closes_only || Takes(f, expect))) {
                    kept[place[f]] = expect;
                } else if (closes_only) {
                    // Its Close left it dropping a text the field refuses: the
                    // field shows the number in force again, the last it took
                    // (a window that follows its numbers as they are typed
                    // took each one on the way).
                    if (auto* sp = qobject_cast<QSpinBox*>(f)) kept[place[f]] = sp->value();
                    else if (auto* dp = qobject_cast<QDoubleSpinBox*>(f)) kept[place[f]] = dp->value();
                    else if (const auto o = original.find(place[f]); o != original.end()) kept[place[f]] = o->second;
                } else {
                    ADD_FAILURE() << opener.path << ", " << name << ": took '" << value << "', which is no number" << how;
                }
            }
        });
        if (!opened) ADD_FAILURE() << opener.path << " <- '" << value << "'" << how << ": the way in opened no dialog";
        if (!closed) return;
        ++kept_rows_;
        const auto after = Stored();
        // Opened again, every field shows what it kept, and a number that changed is in a file.
        const bool reopened = WithDialog(opener, [&](QDialog& d) {
            if (!same_dialog(d)) return;
            const std::vector<QWidget*> fields = NumberFieldsOf(&d);
            for (size_t i = 0; i < fields.size(); ++i) {
                QWidget* f = fields[i];
                const std::string name = NumberFieldCaption(f).toStdString();
                const auto it = kept.find(i);
                if (it == kept.end()) continue;
                double shown = 0;
                const std::string row = opener.path + ", " + name + " <- '" + value + "'" + how;
                if (!ShownNumber(f, shown)) {
                    ADD_FAILURE() << row << ": opened again it shows '" << FieldText(f).toStdString() << "'";
                    continue;
                }
                // A length cut to the chart's bars shows the cut number.
                if (!SameNumber(shown, it->second) && !(it->second > shown && qobject_cast<QAbstractSpinBox*>(f)))
                    ADD_FAILURE() << row << ": opened again it shows " << shown << ", not " << it->second;
                const auto o = original.find(i);
                // A dialog that keeps its numbers in the chart (not in a file) wrote nothing.
                if (SameNumber(shown, it->second) && (o == original.end() || !SameNumber(o->second, shown)) &&
                    after != before && !StoredAsChanged(before, after, shown))
                    ADD_FAILURE() << row << ": " << shown << " is in no file it wrote";
            }
        });
        if (!reopened) ADD_FAILURE() << opener.path << " <- '" << value << "'" << how << ": not opened again";
        // An indicator's way in makes a new pane each time: the panes it made go, as a user closes them.
        while (window_->TimeStudies().PaneCount() > panes)
            window_->TimeStudies().ClosePane(window_->TimeStudies().PaneAt(window_->TimeStudies().PaneCount()));
        QApplication::processEvents();
    }

    // A refusal of `value` typed into `field`: told (since `told` messages)
    // naming the field as the user reads it, never by its object name; the
    // window up, the field keeping the text and the keyboard; no file changed.
    void ExpectRefused(QWidget* field, const std::string& row, const char* value, size_t told,
                       const std::map<std::string, std::string>& before) {
        ASSERT_GT(prompt_->messages.size(), told) << row << ": refused without a word";
        EXPECT_EQ(prompt_->messages.size(), told + 1) << row << ": told " << prompt_->messages.size() - told << " times";
        const std::string& said = prompt_->messages.back();
        EXPECT_NE(said.find("\"" + NumberFieldCaption(field).toStdString() + "\""), std::string::npos)
            << row << ": " << said;
        if (!field->objectName().isEmpty()) {
            EXPECT_EQ(said.find(field->objectName().toStdString()), std::string::npos) << row << ": " << said;
        }
        EXPECT_TRUE(field->isVisible()) << row << ": the window went";
        EXPECT_EQ(TypedText(field).trimmed(), QString(value).trimmed()) << row << ": the text typed went";
        EXPECT_TRUE(field == QApplication::focusWidget() || field->isAncestorOf(QApplication::focusWidget()))
            << row << ": the keys went elsewhere";
        EXPECT_EQ(Stored(), before) << row << ": a refusal wrote to a file";
    }

    // A number field of a window that acts on its number once the user gives
    // it (Enter, or the window's own button), with no dialog's OK to wait for.
    struct TGivenField {
        std::string window;                            // as the rows name it
        std::function<QWidget*()> open;                // the window opened as a user does, keys on it: its field
        std::function<std::optional<double>()> taken;  // the number the window acts on now
        std::function<void()> press;                   // the window's own button that takes what was typed
    };
    // `value` typed into the field as keys and given by Enter or by the
    // window's button. Nothing is taken halfway through the typing. A number
    // of the field: no word, and the window acts on it. Anything else: told,
    // naming the field as the user reads it; the field keeps the text and the
    // keyboard, the window stays up acting on what it had, no file changes;
    // the field's own text typed back is given without a word.
    void GiveValue(const TGivenField& given, const char* value, bool by_button) {
        QWidget* field = given.open();
        ASSERT_TRUE(field) << given.window << " <- '" << value << "': not opened, or no keys for it";
        const std::string name = NumberFieldCaption(field).toStdString();
        const std::string row = given.window + ", \"" + name + "\" <- '" + value + "'" +
                                (by_button ? " (its button)" : " (Enter)");
        const QString was = TypedText(field);
        const std::optional<double> acted = given.taken();
        const auto before = Stored();
        TypeInto(field, value);
        EXPECT_EQ(given.taken(), acted) << row << ": taken while it was being typed";
        const size_t told = prompt_->messages.size();
        if (by_button) given.press();
        else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        double typed = 0;
        std::optional<double> expect = OwnRuleNumber(field, value);
        if (!expect && numtext::ReadTyped(value, typed) && Takes(field, typed)) expect = typed;
        if (list_) std::printf("%s\n", row.c_str());
        if (expect) {
            EXPECT_EQ(prompt_->messages.size(), told) << row << ": " << prompt_->messages.back();
            const std::optional<double> now = given.taken();
            EXPECT_TRUE(now && SameNumber(*now, *expect))
                << row << ": the window acts on " << (now ? numtext::Shortest(*now) : std::string("nothing"));
            ++kept_rows_;
            return;
        }
        ExpectRefused(field, row, value, told, before);
        if (HasFatalFailure()) return;
        EXPECT_EQ(given.taken(), acted) << row;
        ++refusals_;
        TypeInto(field, was);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(prompt_->messages.size(), told + 1) << row << ": its own '" << was.toStdString() << "' was refused";
    }

    // A number field of a modal dialog whose OK acts on the number once (it
    // opens a window with it) and keeps nothing for the dialog to show again.
    struct TDialogGivenField {
        TOpener opener;                                 // the way in; prepare_ readies the dialog
        std::string title;                              // the dialog's, as the rows name it
        std::function<QWidget*(QDialog&)> field;        // the field walked
        std::function<std::optional<double>()> opened;  // the number the window OK opened acts on; none without one
        // A number of the field that its dialog's OK refuses all the same, for
        // what it would do with the dialog's other choices (a spread's factor
        // of 0 that would make every price 0); none: every number is taken.
        std::function<bool(double)> refuses = {};
    };
    // `value` typed as keys into the field, OK clicked or Enter pressed. A
    // number of the field: no word, the dialog closes and what it opened acts
    // on the number. Anything else: refused as ExpectRefused tells, the
    // dialog up and nothing opened; the field's own text typed back is then
    // taken without a word and what is opened acts on it.
    void GiveInDialog(const TDialogGivenField& given, const char* value, bool by_mouse) {
        std::string row = given.title + " <- '" + value + "'";
        std::optional<double> expect;
        bool closed = false;
        const bool shown = WithDialog(given.opener, [&](QDialog& d) {
            ASSERT_EQ(d.windowTitle().toStdString(), given.title) << given.opener.path;
            QWidget* field = given.field(d);
            ASSERT_TRUE(field && field->isEnabled()) << row << ": no field to type into";
            row = given.title + ", \"" + NumberFieldCaption(field).toStdString() + "\" <- '" + value + "'" +
                  (by_mouse ? " (OK clicked)" : " (Enter)");
            if (list_) std::printf("%s\n", row.c_str());
            const QString was = TypedText(field);
            const auto before = Stored();
            TypeInto(field, value);
            double typed = 0;
            expect = OwnRuleNumber(field, value);
            if (!expect && numtext::ReadTyped(value, typed) && Takes(field, typed)) expect = typed;
            std::optional<double> refused;
            if (expect && given.refuses && given.refuses(*expect)) refused = std::exchange(expect, std::nullopt);
            const size_t told = prompt_->messages.size();
            PressOk(d, by_mouse);
            if (expect) {
                EXPECT_EQ(prompt_->messages.size(), told) << row << ": " << prompt_->messages.back();
                closed = !d.isVisible();
                EXPECT_TRUE(closed) << row << ": OK left the dialog up";
                ++kept_rows_;
                return;
            }
            // A number the dialog refuses stays the field's number, in the
            // field's own form ("0" reads "0.000" once the box took it).
            std::string kept = value;
            if (refused) {
                kept = TypedText(field).toStdString();
                double now = 0;
                EXPECT_TRUE(numtext::ReadTyped(kept, now) && SameNumber(now, *refused))
                    << row << ": the number typed went, the field reads '" << kept << "'";
            }
            ExpectRefused(field, row, kept.c_str(), told, before);
            if (HasFatalFailure()) return;
            ++refusals_;
            TypeInto(field, was);
            double own = 0;
            if (numtext::ReadTyped(was.toStdString(), own)) expect = own;
            PressOk(d, false);
            EXPECT_EQ(prompt_->messages.size(), told + 1) << row << ": its own '" << was.toStdString() << "' was refused";
            closed = !d.isVisible();
            EXPECT_TRUE(closed) << row << ": its own '" << was.toStdString() << "' left the dialog up";
        });
        ASSERT_TRUE(shown) << row << ": the way in opened no dialog";
        if (!closed) return;
        const std::optional<double> now = given.opened();
        EXPECT_TRUE(now && expect && SameNumber(*now, *expect))
            << row << ": what OK opened acts on " << (now ? numtext::Shortest(*now) : std::string("nothing"))
            << ", not " << (expect ? numtext::Shortest(*expect) : std::string("nothing"));
    }

    // A new time projection report on the chart's demo swings, as a user
    // opens one: "Reports > DTP", then "New" in the Report Manager. Null,
    // with the step that failed told, when it does not come up.
    TfrmRunReport* OpenNewTimeProjectionReport() {
        InstallDemoSwings(*window_->ChartBox());
        main_->UpdateCommandStates();
        QAction* dtp = main_->CommandAction(TCommandId::DTPAction);
        if (!dtp || !dtp->isEnabled()) {
            ADD_FAILURE() << "Reports > DTP is not there to choose";
            return nullptr;
        }
        dtp->trigger();
        QApplication::processEvents();
        TfrmReportManager* manager = ReportManagerWindow();
        if (!manager || !manager->isVisible()) {
            ADD_FAILURE() << "the Report Manager did not come up";
            return nullptr;
        }
        QTest::mouseClick(manager->NewButton(), Qt::LeftButton);
        QApplication::processEvents();
        TfrmRunReport* report = RunReportWindow();
        if (!report || !report->isVisible()) {
            ADD_FAILURE() << "New in the Report Manager opened no report";
            return nullptr;
        }
        return report;
    }

    std::unique_ptr<TNumericLocale> locale_;
    std::unique_ptr<TScriptedPrompt> prompt_;
    std::unique_ptr<TQuovaneMainForm> main_;
    TChartChildWindow* window_ = nullptr;
    std::set<std::string> enter_ignored_;  // dialogs in which Enter presses no button
    // For a way in through a dialog of its own (a form whose button opens the
    // dialog walked): takes that dialog a step on and gives true, leaving it up.
    std::function<bool(QDialog&)> step_;
    // What a user does in the dialog walked before typing (a box unticked, a column chosen).
    std::function<void(QDialog&)> prepare_;
    // For a dialog whose button that takes the fields is no OK (a "Save"): its object name.
    std::string ok_name_;
    // For a dialog that stays open once that button has taken the fields:
    // closes it as a user does (its Close, enabled only once nothing is left unsaved).
    std::function<void(QDialog&)> finish_;
    bool list_ = std::getenv("QV_SWEEP_LIST") != nullptr;
    int refusals_ = 0;
    int kept_rows_ = 0;
};
}  // namespace field_sweep_ui_test
