// edit_exchange_groups_form.cpp — the exchange groups dialog.
#include "core/ui/edit_exchange_groups_form.h"

#include "common/civil_date.h"

#include "core/ui/number_field.h"

#include "core/base_codes.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "core/qv_table.h"
#include "core/ui/daylight_savings_crossover_form.h"
#include "core/ui/guarded_action.h"
#include "core/ui/serial_time_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Text of spaces alone counts as blank. UpdateControls and SaveGroup both judge the fields with
// this test, so the Save button and the save agree on what has been left out.
bool Blank(const QLineEdit* e) { return e->text().trimmed().isEmpty(); }

// A whole number of its range typed in a field (CheckNumberFields refused any other).
int64_t FieldNumber(const TNumberField* e) { return static_cast<int64_t>(e->Number()); }

TNumberField* WholeField(QWidget* parent, const char* name, int minimum, int maximum, const char* caption) {
    auto* e = new TNumberField(parent, {double(minimum), double(maximum), 0, std::nullopt, std::nullopt});
    e->setObjectName(name);
    SetNumberFieldCaption(e, caption);
    return e;
}

// A session time as the tables keep it: the fraction of its day.
double FieldTime(const TDateField* e) {
    // 9:30 becomes 570 of the day's 1440 minutes, about 0.3958; midnight is 0.
    const QTime t = e->Time();
    return civil::SerialTime(t.hour(), t.minute(), t.second());
}

TDateField* TimeField(QWidget* parent, const char* name, const char* caption) {
    auto* e = new TDateField("H:mm", parent);
    e->setObjectName(name);
    e->clear();
    SetNumberFieldCaption(e, caption);
    return e;
}

}  // namespace

// Builds the widgets, connects their signals and only then reads the tables. Since the handlers
// are live by that time, filling the fields would look like typing if loading_ did not hold them
// off.
TEditExchangeGroupsForm::TEditExchangeGroupsForm(int exchange_code, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Exchanges");
    setObjectName("EditExchangeGroupsForm");

    GroupGrid = new QListWidget(this);
    GroupGrid->setObjectName("GroupGrid");
    auto edit = [this](const char* name, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(length);
        return e;
    };
    NameEdit = edit("NameEdit", 30);
    OpenEdit = TimeField(this, "OpenEdit", "Exchange Open");
    CloseEdit = TimeField(this, "CloseEdit", "Exchange Close");
    TimeZoneEdit = WholeField(this, "TimeZoneEdit", -24, 24, "Time Zone Offset");
    DstOffsetEdit = WholeField(this, "DstOffsetEdit", -1440, 1440, "Daylight Saving Offset");
    OpenLabel = new QLabel("Exchange Open", this);
    CloseLabel = new QLabel("Exchange Close", this);
    ObserveDstCheck = new QCheckBox("Exchange Observes DST", this);
    ObserveDstCheck->setObjectName("ObserveDstCheck");
    RuleCombo = new QComboBox(this);
    RuleCombo->setObjectName("RuleCombo");
    BaseCodeList = new QListWidget(this);
    BaseCodeList->setObjectName("BaseCodeList");
    // The row number in this list is what BaseCodeIndex gives and BaseCodeLetter takes, so the
    // entries must keep the order of BaseCodeFormats(). Sorting the list would store the wrong
    // letter.
    for (const auto& f : BaseCodeFormats()) BaseCodeList->addItem(QString::fromStdString(f));

    auto button = [this](const char* text, const char* name) { return MakeDialogButton(this, text, name); };
    NewButton = button("New", "NewButton");
    New24Button = button("New 24-Hour", "New24Button");
    CopyButton = button("Copy", "CopyButton");
    SaveButton = button("Save", "SaveButton");
    CancelButton = button("Cancel", "CancelButton");
    DeleteButton = button("Delete...", "DeleteButton");
    EditListButton = button("Edit List", "EditListButton");
    CloseButton = button("Close", "CloseButton");
    HelpButton = button("Help", "HelpButton");

    auto* fields = new QGridLayout;
    int row = 0;
    // Takes the next grid row and moves on. It shares `row` by reference with the direct addWidget
    // calls below, which must advance it themselves.
    auto put = [&](QWidget* label, QWidget* field, QWidget* after = nullptr) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        if (after) fields->addWidget(after, row, 2);
        ++row;
    };
    put(new QLabel("Name", this), NameEdit);
    put(OpenLabel, OpenEdit);
    put(CloseLabel, CloseEdit);
    put(new QLabel("Time Zone Offset", this), TimeZoneEdit, new QLabel("hours (from GMT)", this));
    fields->addWidget(ObserveDstCheck, row++, 0, 1, 3);
    put(new QLabel("Daylight Saving Offset", this), DstOffsetEdit, new QLabel("minutes", this));
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(RuleCombo, 1);
    ruleRow->addWidget(EditListButton);
    // The label leaves `row` alone because the layout added next belongs beside it and does the
    // advancing.
    fields->addWidget(new QLabel("Daylight Saving Rule", this), row, 0);
    fields->addLayout(ruleRow, row++, 1, 1, 2);
    fields->addWidget(new QLabel("Chart Display Format", this), row++, 0, 1, 3);
    fields->addWidget(BaseCodeList, row++, 0, 1, 3);
    fields->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Symbol Types", this));
    left->addWidget(GroupGrid);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(fields, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {NewButton, New24Button, CopyButton, SaveButton, CancelButton, DeleteButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(HelpButton);
    buttons->addWidget(CloseButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);
    resize(820, 600);

    // While FillGroups empties and refills the list the current row changes several times; those
    // changes are passed over, and FillGroups shows the final choice itself.
    connect(GroupGrid, &QListWidget::currentRowChanged, this, [this] {
        if (!loading_) ShowCurrent();
    });
    // Qt sends these signals for changes made by code as well as by the user. The flag tells them
    // apart, so that showing a group does not put the dialog into the Edit state.
    auto edited = [this] {
        if (!loading_) BeginEdit();
        UpdateControls();
    };
    // The list type is spelled out because the pointers differ in type, and a plain braced list
    // could not settle on one.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{NameEdit, OpenEdit, CloseEdit, TimeZoneEdit, DstOffsetEdit})
        connect(e, &QLineEdit::textChanged, this, edited);
    connect(ObserveDstCheck, &QCheckBox::toggled, this, edited);
    connect(RuleCombo, &QComboBox::currentIndexChanged, this, edited);
    // A click in the list while browsing starts an edit keeping the entry clicked.
    connect(BaseCodeList, &QListWidget::currentRowChanged, this, edited);
    connect(NewButton, &QPushButton::clicked, this, [this] { StartInsert(false, -1); });
    connect(New24Button, &QPushButton::clicked, this, [this] { StartInsert(true, -1); });
    connect(CopyButton, &QPushButton::clicked, this, [this] { StartInsert(all_day_, CurrentRow()); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveGroup(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelGroup(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteGroup(); });
    // A rule made or renamed in the list can be chosen at once.
    connect(EditListButton, &QPushButton::clicked, this, [this] {
        {
            TDaylightSavingsCrossoverForm form(this);
            form.exec();
        }
        // The rules dialog writes its tables as it closes, so they are read again only after exec
        // has returned. This button stays enabled during an edit, and LoadRules leaves the edit's
        // state alone.
        LoadRules();
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowESignalSettingsHelp(); });

    RunGuarded([this] { groups_.Load(GetDbFolder(), "SymbolGroups"); });
    // The rules come before the groups: ShowCurrent, reached through FillGroups, finds a group's
    // rule by searching the combo box, and an empty one would show none.
    LoadRules();
    const int at = exchange_code >= 0 ? groups_.Find("Exchange_Code", exchange_code) : -1;
    // Without a code, or with one that no group has, the first group by name is shown; an empty
    // table gives -1, which selects nothing.
    FillGroups(at >= 0 ? at : (groups_.RowCount() ? groups_.SortedBy("Name").front() : -1));
}

void TEditExchangeGroupsForm::LoadRules() {
    // Read before the list is cleared, which would lose it. It is the rule's Record_Number, not
    // its position, so a renamed rule is found again even where it now sorts elsewhere.
    const QVariant chosen = RuleCombo->currentData();
    RunGuarded([this] { rules_.Load(GetDbFolder(), "DayLightSavings"); });
    // The former value is put back at the end instead of false, so a caller that is itself loading
    // stays protected.
    const bool was_loading = loading_;
    loading_ = true;  // the group's rule is what the user chose, not a change
    RuleCombo->clear();
    if (rules_.Loaded())
        for (int r : rules_.SortedBy("Name"))
            RuleCombo->addItem(QString::fromStdString(rules_.Text(r, "Name")),
                               QVariant::fromValue<qlonglong>(rules_.Int(r, "Record_Number")));
    // Needed even when nothing was chosen, because a combo box selects the first item added to it
    // when empty. A rule that has been deleted is not found, and findData's -1 leaves the choice
    // empty.
    RuleCombo->setCurrentIndex(chosen.isValid() ? RuleCombo->findData(chosen) : -1);
    loading_ = was_loading;
    UpdateControls();
}

// Rebuilds the list in name order and selects the item of table row `select_row`, or none for -1.
// It must run again after a group is added, renamed or deleted, since both the order and the rows
// kept in the items may have changed.
void TEditExchangeGroupsForm::FillGroups(int select_row) {
    loading_ = true;
    GroupGrid->clear();
    int select_item = -1;
    for (int r : groups_.SortedBy("Name")) {
        auto* item = new QListWidgetItem(QString::fromStdString(groups_.Text(r, "Name")), GroupGrid);
        // List positions and table rows differ: with "B" in row 0 and "A" in row 1, the first item
        // carries 1. CurrentRow reads this number back.
        item->setData(Qt::UserRole, r);
        if (r == select_row) select_item = GroupGrid->count() - 1;
    }
    GroupGrid->setCurrentRow(select_item);
    loading_ = false;
    // Called directly because the selection signal was ignored while loading.
    ShowCurrent();
}

int TEditExchangeGroupsForm::CurrentRow() const {
    const QListWidgetItem* item = GroupGrid->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Besides hiding the session times, this sets the flag that lets UpdateControls and SaveGroup
// accept blank ones and that is stored as ALL_DAY. Hidden fields keep their text, and SaveGroup
// still checks and stores it.
void TEditExchangeGroupsForm::ShowAllDay(bool all_day) {
    all_day_ = all_day;
    for (QWidget* w : std::initializer_list<QWidget*>{OpenLabel, OpenEdit, CloseLabel, CloseEdit})
        w->setVisible(!all_day);
}

// Fills the fields from the selected group, or blanks them when there is none. It replaces
// whatever has been typed, which is how CancelGroup drops an edit.
void TEditExchangeGroupsForm::ShowCurrent() {
    const int r = CurrentRow();
    loading_ = true;
    auto text = [&](const char* column) {
        return r >= 0 && !groups_.IsNull(r, column) ? QString::fromStdString(groups_.Text(r, column)) : QString();
    };
    // A null time shows as blank, which keeps it apart from midnight, stored as 0.
    auto time = [&](const char* column) {
        return r >= 0 && !groups_.IsNull(r, column) ? TimeOfDayText(groups_.Float(r, column)) : QString();
    };
    NameEdit->setText(text("Name"));
    OpenEdit->setText(time("OpenTime"));
    CloseEdit->setText(time("CloseTime"));
    // The offset is read as a signed 16-bit number, so a stored 65531 shows as -5.
    TimeZoneEdit->setText(r >= 0 && !groups_.IsNull(r, "TimeZoneOffset")
                              ? QString::number(static_cast<int16_t>(groups_.Int(r, "TimeZoneOffset")))
                              : QString());
    ObserveDstCheck->setChecked(r >= 0 && groups_.Bool(r, "ObserveDST"));
    DstOffsetEdit->setText(text("DSTOffset"));
    RuleCombo->setCurrentIndex(
        r >= 0 ? RuleCombo->findData(QVariant::fromValue<qlonglong>(groups_.Int(r, "DaylightSavings_Number"))) : -1);
    const std::string base = r >= 0 ? groups_.Text(r, "Base_Code") : std::string();
    BaseCodeList->setCurrentRow(r >= 0 ? BaseCodeIndex(base.empty() ? '\0' : base[0]) : -1);
    loading_ = false;
    // The field signals above have already run UpdateControls with the previous group's all_day_,
    // so the controls are worked out again once the flag is right.
    ShowAllDay(r >= 0 && groups_.Bool(r, "ALL_DAY"));
    UpdateControls();
}

void TEditExchangeGroupsForm::BeginEdit() {
    // Called on each change by the user; only the first one leaves Browse, so an Insert under way
    // does not turn into an Edit.
    if (state_ != TState::Browse) return;
    // Typing into the fields of an empty table starts a new group.
    state_ = CurrentRow() >= 0 ? TState::Edit : TState::Insert;
}

// The list keeps its selection meanwhile, so CancelGroup can return to that group; the Insert
// state is what makes SaveGroup append a row instead of overwriting the selected one.
void TEditExchangeGroupsForm::StartInsert(bool all_day, int from) {
    state_ = TState::Insert;
    loading_ = true;
    NameEdit->clear();
    // Only the sign of `from` counts here, as the fields already hold the current group's values.
    if (from < 0) {
        OpenEdit->setText(all_day ? TimeOfDayText(0) : QString());
        CloseEdit->setText(all_day ? TimeOfDayText(0) : QString());
        TimeZoneEdit->clear();
        DstOffsetEdit->clear();
        RuleCombo->setCurrentIndex(-1);
        BaseCodeList->setCurrentRow(-1);
        // With daylight saving ticked, Save stays disabled until an offset and a rule are given or
        // the tick is removed.
        ObserveDstCheck->setChecked(true);
    }
    // A copy keeps the fields the current group shows.
    loading_ = false;
    ShowAllDay(all_day);
    NameEdit->setFocus();
    UpdateControls();
}

// Checks the fields, then stores them in the dialog's copy of the table; the file is written in
// done(). Returns false with the edit still open when a field is refused or storing fails.
bool TEditExchangeGroupsForm::SaveGroup() {
    if (state_ == TState::Browse || !SaveButton->isEnabled()) return false;
    // The session times must be times of day, but for a 24-hour group left
    // blank; a blank daylight saving offset is none; any other text must be
    // a number.
    for (TDateField* e : {OpenEdit, CloseEdit}) {
        if (all_day_ && Blank(e)) continue;
        QDateTime v;
        if (const QString problem = e->Problem(v); !problem.isEmpty()) {
            RefuseNumberField(e, problem);
            return false;
        }
    }
    for (TNumberField* e : {TimeZoneEdit, DstOffsetEdit}) {
        if (e == DstOffsetEdit && Blank(e)) continue;
        double v = 0;
        if (const QString problem = e->Problem(v); !problem.isEmpty()) {
            RefuseNumberField(e, problem);
            return false;
        }
    }
    int saved = -1;
    const bool ok = RunGuarded([&] {
        // Everything is read before anything is changed, so a field in error
        // leaves the group as it was and the edit open.
        const std::string name = NameEdit->text().toStdString();
        const double open = all_day_ && Blank(OpenEdit) ? 0 : FieldTime(OpenEdit);
        const double close = all_day_ && Blank(CloseEdit) ? 0 : FieldTime(CloseEdit);
        const int64_t zone = FieldNumber(TimeZoneEdit);
        const bool dst = ObserveDstCheck->isChecked();
        // Both values are written below even when left unset, so clearing the offset of an
        // existing group replaces the old one.
        TFieldValue dstOffset, rule;
        if (!Blank(DstOffsetEdit)) dstOffset = FieldNumber(DstOffsetEdit);
        if (RuleCombo->currentIndex() >= 0) rule = static_cast<int64_t>(RuleCombo->currentData().toLongLong());
        int r = state_ == TState::Insert ? -1 : CurrentRow();
        const char letter = BaseCodeLetter(BaseCodeList->currentRow());
        const bool insert = r < 0;
        if (insert) r = groups_.Append();
        groups_.Set(r, "Name", name);
        groups_.Set(r, "OpenTime", open);
        groups_.Set(r, "CloseTime", close);
        groups_.Set(r, "TimeZoneOffset", zone);
        groups_.Set(r, "ObserveDST", int64_t{dst});
        groups_.Set(r, "DSTOffset", dstOffset);
        groups_.Set(r, "DaylightSavings_Number", rule);
        groups_.Set(r, "ALL_DAY", int64_t{all_day_});
        // With no format letter chosen, an existing group keeps the code it had, while a new one
        // gets an empty code.
        if (letter) groups_.Set(r, "Base_Code", std::string(1, letter));
        else if (insert) groups_.Set(r, "Base_Code", std::string());
        // A code already given is never changed, because the symbols refer to their group by it;
        // only a row with 0 takes the next key.
        if (groups_.Int(r, "Exchange_Code") == 0) groups_.Set(r, "Exchange_Code", groups_.NextKey("Exchange_Code"));
        saved = r;
    });
    if (!ok) return false;
    // Set before FillGroups, whose call to UpdateControls enables the list and buttons according
    // to this state.
    state_ = TState::Browse;
    FillGroups(saved);
    return true;
}

// Nothing typed has reached groups_ yet, so showing the selected row again undoes the whole edit.
void TEditExchangeGroupsForm::CancelGroup() {
    state_ = TState::Browse;
    ShowCurrent();
}

// The symbols go from their file at once, but the group goes only from the copy, whose file is
// written when the dialog closes. The symbols come first so that a failure there leaves the group
// in place.
void TEditExchangeGroupsForm::DeleteGroup() {
    const int r = CurrentRow();
    if (state_ != TState::Browse || r < 0) return;
    if (!ConfirmDelete("\"" + groups_.Text(r, "Name") + "\" AND all its symbols")) return;
    const int64_t code = groups_.Int(r, "Exchange_Code");
    const bool ok = RunGuarded([code] {
        TTableDb db(GetDbFolder(), {"Symbols"});
        TTableTransaction tr(db, TTableTransaction::Write);
        db.DeleteRows(db.Table("Symbols"), "Exchange_Code", code);
        tr.Commit();
    });
    if (!ok) return;  // the group stays while its symbols do
    groups_.Delete(r);
    const auto order = groups_.SortedBy("Name");
    FillGroups(order.empty() ? -1 : order.front());
}

void TEditExchangeGroupsForm::UpdateControls() {
    const bool browsing = state_ == TState::Browse;
    const bool current = CurrentRow() >= 0;
    // A group needs a name, a time zone offset and, unless it is a 24-hour one, both session
    // times. Whether the texts are valid is left to SaveGroup.
    bool complete = !Blank(NameEdit) && !Blank(TimeZoneEdit) && (all_day_ || (!Blank(OpenEdit) && !Blank(CloseEdit)));
    if (ObserveDstCheck->isChecked()) complete = complete && !Blank(DstOffsetEdit) && RuleCombo->currentIndex() >= 0;
    // Locked during an edit, because SaveGroup stores into the selected row, and another selection
    // would overwrite the fields.
    GroupGrid->setEnabled(browsing);
    NewButton->setEnabled(browsing);
    New24Button->setEnabled(browsing);
    CopyButton->setEnabled(browsing && current);
    SaveButton->setEnabled(!browsing && complete);
    CancelButton->setEnabled(!browsing);
    DeleteButton->setEnabled(browsing && current);
    CloseButton->setEnabled(browsing);
}

// Close, Escape and the window's own close button all end here, the last two even during an edit,
// which is then dropped. Returning without QDialog::done keeps the dialog open.
void TEditExchangeGroupsForm::done(int result) {
    if (state_ != TState::Browse) CancelGroup();
    // A table that could not be read is never written over; after a failed
    // write the user has been told, and a second close lets the dialog go.
    const bool written = RunGuarded([this] {
        if (groups_.Loaded()) groups_.Save();
    });
    if (!written && !write_failed_) {
        write_failed_ = true;
        return;
    }
    QDialog::done(result);
}
