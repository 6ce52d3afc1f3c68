// live_panel.cpp — see live_panel.h.
#include "shell/ui/live_panel.h"

#include "core/ui/number_field.h"

#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/ui/action_buttons.h"
#include "core/ui/control_helpers.h"
#include "core/ui/ini_controls.h"
#include "core/ui/qt_repeat_timer.h"
#include "live/alerts.h"
#include "live/live_data_services.h"
#include "live/live_feeds.h"
#include "live/ui/alert_service.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QValidator>

#include <algorithm>

namespace {

// Builds the row of live-request controls on a panel of the main window, fits it to the selected
// feed and turns what the user enters into chart requests. The constructor creates the controls
// before it installs the commands and fills the boxes, because both later steps use them. From
// then on IdleUpdate compares the selected feed with the one laid out and renews the action's
// enabled state and the alert caption. Requests leave through Roads(), which is the screen manager
// unless other roads are set. The alert button's flash runs on its own timer and keeps IdleUpdate
// off the caption meanwhile.
constexpr int kLivePanelFlashMs = 50;
// At 50 ms a change the whole flash takes 200 * 50 ms, about ten seconds.
constexpr int kLivePanelFlashChanges = 200;  // 100 times the caption, 100 times with "!"
constexpr int kLivePanelDefaultBars = 500;

// True for an empty text as well, so an emptied interval box passes the validator. Only the ASCII
// digits count, not those of other scripts.
bool AllDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// What the interval box takes however the text comes (keys, a paste, a
// drop): minutes in digits, or a name of its list ("Daily") as a whole.
class TIntervalValidator : public QValidator {
public:
    explicit TIntervalValidator(QComboBox* box) : QValidator(box), box_(box) {}
    // There is no Intermediate answer: "15" and "Daily" are Acceptable, "Dai" is Invalid. A name
    // therefore cannot be typed letter by letter and has to arrive complete.
    State validate(QString& input, int&) const override {
        if (AllDigits(input) || box_->findText(input, Qt::MatchExactly) >= 0) return Acceptable;
        return Invalid;
    }

private:
    QComboBox* box_;
};

// The screen manager of the main window as the panel's roads.
class TScreenManagerLiveRoads : public ILivePanelRoads {
public:
    // Keeps the window and not its screen manager. Each road asks for the manager at the moment of
    // the call and does nothing when there is none.
    explicit TScreenManagerLiveRoads(TQuovaneMainForm& main) : main_(main) {}
    void OpenLiveChartFromEntry(int data_feed, bool request_by_days, int count) override {
        if (TScreenManager* screens = main_.ScreenManager())
            screens->OpenLiveChartFromEntry(data_feed, request_by_days, count);
    }
    void OpenIBChart(const TBrokerContract& contract) override {
        if (TScreenManager* screens = main_.ScreenManager()) screens->OpenIBChart(contract);
    }
    void ToggleQuotesWindow() override {
        if (TScreenManager* screens = main_.ScreenManager()) screens->ToggleQuotesWindow();
    }

private:
    TQuovaneMainForm& main_;
};

// Adds a control to the panel's row under its name, with its hint when it has one.
template <typename W>
W* AddLivePanelControl(QLayout* row, W* control, const char* name, const char* hint = "") {
    control->setObjectName(name);
    // An empty hint sets no tooltip, which leaves the control open to one set later by other code.
    if (*hint) control->setToolTip(hint);
    row->addWidget(control);
    return control;
}

std::string TrimmedText(const QString& text) { return text.trimmed().toStdString(); }

// The bar box's number, or `fallback` when it is not one: the box's own rule.
int LivePanelNumber(const QLineEdit* box, int fallback) {
    // A box that is no TNumberField makes the cast null and gives the fallback too, just as a text
    // that is no number does.
    const auto* field = qobject_cast<const TNumberField*>(box);
    return field && field->IsNumber() ? field->IntNumber() : fallback;
}

}  // namespace

TLivePanel::TLivePanel(TQuovaneMainForm& main) : QObject(&main), main_(main) {
    setObjectName("LivePanel");
    own_roads_ = std::make_unique<TScreenManagerLiveRoads>(main);
    own_flash_timer_ = std::make_unique<TQtRepeatTimer>(this, [this] { FlashTick(); });
    // flash_timer_ is the timer in use and own_flash_timer_ the one the panel owns; they differ
    // only after SetFlashTimer has been given another.
    flash_timer_ = own_flash_timer_.get();
    BuildControls();
    InstallCommands();
    // The boxes as the last session left them.
    RefreshSymbolLists();
    if (symbol_box_->count() > 0) symbol_box_->setCurrentIndex(0);
    // Replaces the "1" that BuildControls put in; "15" stands in when no interval has been stored.
    interval_box_->setEditText(QString::fromStdString(ReadIniString("QV.INI", "intervals", "last", "15")));
    bars_box_->setText(QString::number(GlobalOptions().BarCount));
    // Runs after the boxes are filled, because the layout ends by judging from their texts whether
    // a chart can be requested.
    RefreshFeed();
}

TLivePanel::~TLivePanel() = default;

// Stops the old timer first, so that it sends no more ticks into the panel. A null timer brings
// back the panel's own one. Only the pointer is kept, so a timer passed in must outlive its use
// here. The new timer is not started; the next FlashAlertButton does that.
void TLivePanel::SetFlashTimer(TRepeatTimer* timer) {
    if (flash_timer_) flash_timer_->Stop();
    flash_timer_ = timer ? timer : own_flash_timer_.get();
}

// Looked up at every use, so roads set after construction also serve the commands already
// installed.
ILivePanelRoads& TLivePanel::Roads() { return roads_ ? *roads_ : *own_roads_; }

// The main window must have built the LiveDataPanel widget and its layout by now, since both are
// used unchecked. The quote button may be missing: a null is kept and tested in ApplyFeedLayout.
void TLivePanel::BuildControls() {
    panel_ = main_.CommandWidget(TCommandId::LiveDataPanel);
    quote_button_ = qobject_cast<QToolButton*>(main_.CommandWidget(TCommandId::QuoteGridMenuButton));
    QLayout* row = panel_->layout();

    status_button_ = AddLivePanelControl(row, new QToolButton(panel_), "statusButton",
                                         "Connection status: Not Connected. Click for status window");
    status_button_->setText(QString::fromUtf8("\u2022"));
    status_button_->setAutoRaise(true);

    // The symbol and interval boxes take typed text; the list only offers it.
    symbol_box_ = AddLivePanelControl(row, new QComboBox(panel_), "SymbolComboBox", "Symbol");
    interval_box_ = AddLivePanelControl(row, new QComboBox(panel_), "IntervalComboBox", "Interval");
    for (QComboBox* box : {symbol_box_, interval_box_}) {
        box->setEditable(true);
        // Enter in an editable combo box would otherwise add the typed text to the list; here the
        // lists come from the fixed items and the ini file.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The keys of the box's rules: an editable combo box keeps the focus
        // and hands typed keys to its line edit past the edit's filters, so
        // the filter sits on both.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    symbol_box_->setMaxVisibleItems(20);
    // With this policy a right click lists the widget's own actions, which InstallCommands adds.
    // The line edit covers the text part of the box, so it needs the policy and the actions as
    // well.
    symbol_box_->setContextMenuPolicy(Qt::ActionsContextMenu);
    symbol_box_->lineEdit()->setContextMenuPolicy(Qt::ActionsContextMenu);
    interval_box_->addItems({"1", "5", "10", "15", "30", "60", "Daily", "Weekly", "Monthly"});
    interval_box_->setEditText("1");
    interval_box_->setFixedWidth(62);
    // Must follow setEditable above, because the validator is handed to the line edit that call
    // creates. The box is the validator's parent and deletes it.
    interval_box_->setValidator(new TIntervalValidator(interval_box_));

    days_or_bars_box_ = AddLivePanelControl(row, new QComboBox(panel_), "RequestDaysOrBarsComboBox");
    days_or_bars_box_->addItems({"Bars", "Days"});
    bars_label_ = AddLivePanelControl(row, new QLabel("Bars", panel_), "BarsLabel");
    // Read with the one number field's reading: a request refuses what is no count.
    bars_box_ = AddLivePanelControl(row, new TNumberField(panel_, {1, 2147483647.0, 0, std::nullopt, std::nullopt}),
                                    "BarsToGetEdit", "Number of Bars");
    SetNumberFieldCaption(bars_box_, "Number of Bars");
    bars_box_->setText(QString::number(kLivePanelDefaultBars));
    bars_box_->setFixedWidth(40);
    // Lets Enter in this box request the chart, see eventFilter.
    bars_box_->installEventFilter(this);
    all_sessions_label_ = AddLivePanelControl(row, new QLabel("All", panel_), "AllSessionsLabel");
    all_sessions_box_ = AddLivePanelControl(row, new QCheckBox(panel_), "AllSessionsCheckBox", "All Sessions");

    new_live_chart_button_ = AddLivePanelControl(row, new QToolButton(panel_), "NewLiveChartButton");
    new_live_chart_button_->setAutoRaise(true);
    QAction* action = main_.CommandAction(TCommandId::NewLiveChartAction);
    new_live_chart_button_->setText(QString::fromUtf8("\u25b6"));
    ShowAction(new_live_chart_button_, action);

    // Each change of a text judges the action anew, so it is disabled as soon as one of the needed
    // boxes becomes empty.
    for (QComboBox* box : {symbol_box_, interval_box_})
        connect(box, &QComboBox::editTextChanged, this, [this] { UpdateLiveAction(); });
    connect(bars_box_, &QLineEdit::textChanged, this, [this] { UpdateLiveAction(); });
    // Typed letters show in upper case, the cursor where it was.
    connect(symbol_box_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited reports the user's edits and not setText, so the correction below does not
        // call this handler again.
        const QString upper = text.toUpper();
        if (upper == text) return;
        QLineEdit* edit = symbol_box_->lineEdit();
        // setText puts the cursor at the end. Typing "x" after the A of "ABC" gives "AxBC" with
        // the cursor at 2; without the restore the next letter would land behind the C.
        const int at = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(at);
    });
}

void TLivePanel::InstallCommands() {
    // The handlers hold a bare `this`, so the panel has to live as long as the window can run
    // them; it is the window's child.
    main_.SetCommandEntry(TCommandId::NewLiveChartAction, [this] { RequestLiveChart(); });
    main_.SetCommandEntry(TCommandId::EditSymbolHistoryAction, [this] { EditSymbolHistory(); });
    main_.SetCommandEntry(TCommandId::SortSymbolsAction, [this] { SortSymbols(); });
    main_.SetCommandEntry(TCommandId::QuoteGridMenuButton, [this] { Roads().ToggleQuotesWindow(); });
    main_.SetCommandEntry(TCommandId::GetESignalSettingsAction, [] { ShowESignalSettings(); });
    main_.SetCommandEntry(TCommandId::SymbolDefaultsAction, [] { EditSymbolSettings(); });
    main_.SetCommandEntry(TCommandId::ConnectToeSignalAction, [] { ConnectToESignal(); });
    main_.SetCommandEntry(TCommandId::SymbolDetailsAction, [this] { ShowSymbolData(GetSymbolText()); });
    main_.SetCommandEntry(TCommandId::QuoteComSettingsItem, [] { ShowQuoteComSettings(); });
    // The symbol box's popup: the history commands.
    for (TCommandId id : {TCommandId::EditSymbolHistoryAction, TCommandId::SortSymbolsAction}) {
        symbol_box_->addAction(main_.CommandAction(id));
        symbol_box_->lineEdit()->addAction(main_.CommandAction(id));
    }
    // Opening the alert list ends the flash; the text turns black.
    connect(main_.CommandAction(TCommandId::AlertGridAction), &QAction::triggered, this, [this] { AlertListOpened(); });
}

// ---- the feed ----

void TLivePanel::RefreshFeed() {
    // Cheap enough to be called at idle: the controls are laid out only the first time or when the
    // selected feed differs from the one shown.
    const auto feed = static_cast<TLiveFeed>(SelectedDataFeed());
    if (!laid_out_ || feed != feed_) ApplyFeedLayout(feed);
}

void TLivePanel::ApplyFeedLayout(TLiveFeed feed) {
    // Set before anything else, because UpdateLiveAction at the end judges by feed_. For
    // kInteractiveBrokers the row keeps only the new-chart button, since the request takes its
    // contract from EditIBContract. kQuoteCom adds the status button and the all-sessions box,
    // kESignal the choice between bars and days.
    feed_ = feed;
    laid_out_ = true;
    const bool any = feed != TLiveFeed::kNone;
    const bool quote_com = feed == TLiveFeed::kQuoteCom;
    const bool esignal = feed == TLiveFeed::kESignal;
    const bool broker = feed == TLiveFeed::kInteractiveBrokers;
    panel_->setVisible(any);
    if (quote_button_) quote_button_->setVisible(any);
    main_.CommandAction(TCommandId::DefaultTemplateItem)->setVisible(any);
    status_button_->setVisible(quote_com);
    all_sessions_box_->setVisible(quote_com);
    all_sessions_label_->setVisible(quote_com);
    bars_box_->setVisible(!broker);
    // The box is named in a refusal by the hint the user reads on it.
    SetNumberFieldCaption(bars_box_, esignal ? "Number of Bars or Days" : "Number of Bars");
    if (esignal) {
        bars_box_->setToolTip("Number of Bars or Days");
        symbol_box_->setFixedWidth(105);
        // Index 1 is "Days", the same index GetRequestByDays tests. The stored choice is read when
        // the eSignal layout is applied and written back by RequestLiveChart.
        days_or_bars_box_->setCurrentIndex(ReadMainIniBool("options", "RequestByDays", false) ? 1 : 0);
    } else {
        bars_box_->setToolTip("Number of Bars");
        symbol_box_->setFixedWidth(91);
    }
    days_or_bars_box_->setVisible(esignal);
    bars_label_->setVisible(!esignal && !broker);
    symbol_box_->setVisible(!broker);
    interval_box_->setVisible(!broker);
    main_.CommandAction(TCommandId::GroupofWorkspacesfromQuoteComSymbolListItem)->setVisible(quote_com);
    // The size is taken after all the visibility changes and before the window places its panels,
    // which would otherwise work with the old width.
    panel_->adjustSize();
    UpdateLiveAction();
    main_.UpdateActionStates();  // the top bar's panels take their places again
}

void TLivePanel::FillCommandInputs(TCommandInputs& in) const {
    in.feed = feed_;
    in.symbols_sorted = IsComboSorted(symbol_box_);
    // Without an installed status callback esignal_status keeps the value the caller gave it. An
    // answer of false becomes kNoFeedObject and a throw becomes kAskingFailed, so no exception
    // from the callback reaches the caller.
    if (const auto& status = LiveDataServices().esignal_status_text) {
        try {
            std::string text;
            in.esignal_status = status(text) ? TFeedStatus::kText : TFeedStatus::kNoFeedObject;
            in.esignal_status_text = text;
        } catch (...) {
            in.esignal_status = TFeedStatus::kAskingFailed;
        }
    }
}

// The feed comes first, so that the action is judged by the feed selected now.
void TLivePanel::IdleUpdate() {
    RefreshFeed();
    UpdateLiveAction();
    // "A?" while some live alert has no data request; the flash keeps its own text.
    const TAlertList* alerts = ProgramAlertList();
    if (!alerts || Flashing()) return;
    const QString caption = alerts->HasInactiveLiveAlert() ? "A?" : "A";
    main_.CommandAction(TCommandId::AlertGridAction)->setText(caption);
    // FlashTick writes the button's text and not the action's, so the button is set here besides
    // the action.
    if (QToolButton* button = AlertButton()) button->setText(caption);
}

void TLivePanel::UpdateLiveAction() {
    main_.CommandAction(TCommandId::NewLiveChartAction)->setEnabled(CanRequestLiveChart());
}

// ---- accessors ----

std::string TLivePanel::GetSymbolText() const { return TrimmedText(symbol_box_->currentText()); }
std::string TLivePanel::GetIntervalText() const { return TrimmedText(interval_box_->currentText()); }
bool TLivePanel::GetAllSessions() const { return all_sessions_box_->isChecked(); }
void TLivePanel::SetSymbolText(const std::string& symbol) { symbol_box_->setEditText(QString::fromStdString(symbol)); }
bool TLivePanel::GetRequestByDays() const { return days_or_bars_box_->currentIndex() == 1; }
// A text that is no number counts as 1 here, while RequestLiveChart refuses it.
int TLivePanel::GetBarsToGet() const { return LivePanelNumber(bars_box_, 1); }

void TLivePanel::ReloadSymbolBox() {
    // The typed symbol stays in the box while its list is read again.
    const QString text = symbol_box_->currentText();
    LoadComboFromIni("Symbols", symbol_box_);
    symbol_box_->setEditText(text);
}

void TLivePanel::RefreshSymbolLists() {
    // This feed's layout hides both boxes, so their lists are left as they are.
    if (feed_ == TLiveFeed::kInteractiveBrokers) return;
    ReloadSymbolBox();
    // The stored intervals are added to those already in the box, hence the sort afterwards.
    AppendComboFromIni("Intervals", interval_box_);
    SortIntervalCombo(interval_box_);
}

// ---- commands ----

bool TLivePanel::CanRequestLiveChart() const {
    // The boxes are hidden for this feed and must not hold the action back. For the others only
    // empty texts count: a bar box with a wrong number still leaves the action enabled, and
    // RequestLiveChart then tells the user what is wrong.
    if (feed_ == TLiveFeed::kInteractiveBrokers) return true;
    return !GetIntervalText().empty() && !GetSymbolText().empty() && !bars_box_->text().trimmed().isEmpty();
}

void TLivePanel::RequestLiveChart() {
    // Enter in a box comes here directly, past the disabled action, so the condition is tested
    // again.
    if (!CanRequestLiveChart()) return;
    if (feed_ == TLiveFeed::kInteractiveBrokers) {
        // A null contract opens no chart; the lines after it run either way.
        if (std::shared_ptr<TBrokerContract> contract = EditIBContract()) Roads().OpenIBChart(*contract);
        ReloadSymbolBox();
        WriteIniString("QV.INI", "intervals", "last", GetIntervalText());
        return;
    }
    // With no feed selected the filled boxes alone satisfy CanRequestLiveChart, so this is where
    // such a request ends.
    if (feed_ != TLiveFeed::kQuoteCom && feed_ != TLiveFeed::kESignal) return;
    // A bar box that holds no count is refused naming the box: no request
    // goes out and the stored bar count stays as it was.
    const auto* bars = qobject_cast<const TNumberField*>(bars_box_);
    // The cast above holds because BuildControls makes this box a TNumberField. An empty problem
    // text means the number is good and stands in bar_count.
    double bar_count = 0;
    if (const QString problem = bars->Problem(bar_count); !problem.isEmpty()) {
        RefuseNumberField(bars_box_, problem);
        return;
    }
    // For kQuoteCom by_days stays false and count stays 0; the typed number goes only to
    // SetLiveBarCount. For kESignal, 30 with "Days" chosen goes out as by_days true and count 30.
    int data_feed = 0;
    bool by_days = false;
    int count = 0;
    if (feed_ == TLiveFeed::kQuoteCom) {
        data_feed = kDataFeedQuoteCom;
    } else if (feed_ == TLiveFeed::kESignal) {
        data_feed = kDataFeedESignal;
        by_days = GetRequestByDays();
        count = static_cast<int>(bar_count);
        WriteMainIniBool("options", "RequestByDays", by_days);
    }
    // Stored before the chart is opened, so code run by the opening already finds the new count.
    SetLiveBarCount(static_cast<int>(bar_count));
    Roads().OpenLiveChartFromEntry(data_feed, by_days, count);
    ReloadSymbolBox();
    AppendComboFromIni("Intervals", interval_box_);
    SortIntervalCombo(interval_box_);
    // The constructor reads this back as the interval of the next session.
    WriteIniString("QV.INI", "intervals", "last", GetIntervalText());
}

// The `::` selects the free function of the same name; without it the method would call itself
// without end. The lists are read again afterwards to show what was edited.
void TLivePanel::EditSymbolHistory() {
    ::EditSymbolHistory();
    RefreshSymbolLists();
}

void TLivePanel::SortSymbols() {
    // The command is a toggle. The box is saved before RefreshSymbolLists, which reads the list
    // back from the ini file and would otherwise bring the old order. The command states come
    // last, since the sorted flag reported by FillCommandInputs has changed by then.
    SetComboSorted(symbol_box_, !IsComboSorted(symbol_box_));
    SaveComboToIni("Symbols", symbol_box_);
    RefreshSymbolLists();
    main_.UpdateCommandStates();
}

bool TLivePanel::ConfirmFeedConnection() const {
    // Asks for the selected feed itself and not feed_, which may lag behind until the next
    // RefreshFeed. Feeds without a question of their own, and no feed, answer false.
    switch (static_cast<TLiveFeed>(SelectedDataFeed())) {
    case TLiveFeed::kInteractiveBrokers: return ConfirmIBConnection();
    case TLiveFeed::kESignal: return ConfirmESignalConnection();
    default: return false;
    }
}

// ---- the alert-list button ----

QToolButton* TLivePanel::AlertButton() const {
    // Null when the window has no such tool button, so every caller tests it.
    return qobject_cast<QToolButton*>(main_.CommandWidget(TCommandId::AlistListButton));
}

void TLivePanel::SetAlertButtonRed(bool red) {
    QToolButton* button = AlertButton();
    if (!button) return;
    // Works on a copy of the button's palette, so its other colours stay as they are.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, red ? Qt::red : Qt::black);
    button->setPalette(palette);
}

void TLivePanel::FlashAlertButton() {
    QToolButton* button = AlertButton();
    if (!button) return;
    // The caption is saved only when no flash is running. During one the button may read "A!", and
    // saving that would make the next mark "A!!" and leave "A!" behind at the end. A further alert
    // just sets the count back to 200.
    if (!Flashing()) flash_caption_ = button->text().toStdString();
    SetAlertButtonRed(true);
    flash_changes_left_ = kLivePanelFlashChanges;
    flash_timer_->Start(kLivePanelFlashMs);
}

void TLivePanel::FlashTick() {
    QToolButton* button = AlertButton();
    if (!button || !Flashing()) return;
    --flash_changes_left_;
    // Even counts show the mark: from 200 the first tick leaves 199 and the plain caption, the
    // second 198 and "A!". The count 0 is even too but is excluded, so the flash ends on the plain
    // caption.
    const bool marked = flash_changes_left_ % 2 == 0 && flash_changes_left_ > 0;
    button->setText(QString::fromStdString(marked ? flash_caption_ + "!" : flash_caption_));
    // The last change starts no new wait. The text stays red after that, until AlertListOpened.
    if (Flashing()) flash_timer_->Start(kLivePanelFlashMs);
}

void TLivePanel::AlertListOpened() {
    // Opened in mid-flash, the button may be showing the mark, so the saved caption is put back.
    // The colour is reset below in either case, because it outlasts the flash.
    if (Flashing()) {
        flash_changes_left_ = 0;
        flash_timer_->Stop();
        if (QToolButton* button = AlertButton()) button->setText(QString::fromStdString(flash_caption_));
    }
    SetAlertButtonRed(false);
}

// ---- keys ----

bool TLivePanel::eventFilter(QObject* watched, QEvent* event) {
    // Below, true swallows the key and false lets it go on to the box.
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == interval_box_ || watched == interval_box_->lineEdit()) {
        // Digits and Backspace only; names such as "Daily" come from the list,
        // and go as a whole.
        if (IsDeletingKey(key) && !AllDigits(interval_box_->currentText())) {
            // Backspace on "Daily" empties the box, since "Dail" is neither digits nor a name of
            // the list. On "15" the key falls through to the next test and deletes one digit as
            // usual.
            interval_box_->setEditText({});
            return true;
        }
        if (key->key() == Qt::Key_Backspace) return false;
        // Shortcuts (a paste among them) go on; the box's rule reads what they bring.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
        const QString text = key->text();
        if (text.isEmpty() || !text[0].isPrint()) return false;  // moving keys, Tab, shortcuts
        // "7" gives false and reaches the box, "x" gives true and is dropped. Enter is not
        // printable, so it has already passed on above and requests no chart from this box.
        return !(text.size() == 1 && text[0] >= '0' && text[0] <= '9');
    }
    if ((watched == symbol_box_ || watched == symbol_box_->lineEdit() || watched == bars_box_) && IsEnterKey(key)) {
        RequestLiveChart();
        // Swallowing the key here keeps a combo box from handing the same Enter to its line edit,
        // where this filter would send a second request.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
