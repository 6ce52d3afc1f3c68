// edit_formula_frame.cpp — the clause editor frame on Qt Widgets.
#include "studies/ui/edit_formula_frame.h"

#include "core/text_utils.h"
#include "core/ui/date_field.h"
#include "core/ui/serial_time_text.h"
#include "core/ui/simple_price_edit.h"
#include "core/ui/number_field.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QAbstractItemView>
#include <QVBoxLayout>

#include <exception>

using clauses::TClauseEditorKind;

// Shows a condition as a row of word labels and lets the user change an editable one in an editor
// laid over it. Initialize parses the clause text and makes a label for each part; labels_ and
// label_controls_ run in parallel, so one index serves both. A click reaches LabelClicked through
// eventFilter, and EndEdit hands the new value to the control and rewrites the labels. editing_ is
// the index being edited, or -1. A condition that cannot be read is kept whole and shown as plain
// text in place of the panel.
TEditFormulaFrame::TEditFormulaFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("EditFormulaFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panel_ = new QWidget(this);
    panel_->setObjectName("ClausePanel");
    panel_->setToolTip("Click on any blue text to edit");
    panel_->setMinimumHeight(32);
    panel_->installEventFilter(this);
    layout->addWidget(panel_);
    unreadable_ = new QLabel(this);
    unreadable_->setObjectName("UnreadableConditionLabel");
    unreadable_->setWordWrap(true);
    unreadable_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    unreadable_->hide();
    layout->addWidget(unreadable_);

    // The editors are children of the panel but in no layout, so LabelClicked can move them onto a
    // label's position.
    combo_ = new QComboBox(panel_);
    combo_->setObjectName("ComboBox1");
    edit_ = new QLineEdit(panel_);
    edit_->setObjectName("Edit1");
    spin_ = new TIntSpinBox(panel_);
    spin_->setObjectName("SpinEdit1");
    price_ = new TSimplePriceEdit(panel_);
    price_->setObjectName("SimplePriceEdit1");
    date_ = new TDateField(UserShortDateFormat(false), panel_);
    date_->setObjectName("DateTimePicker1");
    real_ = new TNumberField(panel_, {-1e12, 1e12, 15, std::nullopt, std::nullopt});
    real_->setObjectName("RealEdit");
    real_->setText("0.000");

    // A choice ends the edit at once; leaving any editor ends it too.
    connect(combo_, &QComboBox::activated, this, [this](int) { EndEdit(); });
    // Watching these lets eventFilter catch Enter and the loss of focus.
    for (QWidget* w : {static_cast<QWidget*>(combo_), static_cast<QWidget*>(spin_), static_cast<QWidget*>(price_),
                       static_cast<QWidget*>(date_), static_cast<QWidget*>(real_)})
        w->installEventFilter(this);
    HideEditors();
}

// Null for kNone, which LabelClicked takes as nothing to edit.
QWidget* TEditFormulaFrame::EditorOf(TClauseEditorKind kind) const {
    switch (kind) {
        case TClauseEditorKind::kCombo: return combo_;
        case TClauseEditorKind::kSpin: return spin_;
        case TClauseEditorKind::kPrice: return price_;
        case TClauseEditorKind::kDate: return date_;
        case TClauseEditorKind::kReal: return real_;
        case TClauseEditorKind::kNone: break;
    }
    return nullptr;
}

void TEditFormulaFrame::Initialize() {
    HideEditors();
    ClearClauses();
    // ClearClauses leaves clause_text_ alone, so the text set before this call is still there to
    // be parsed.
    clauses_.SetClauseText(clause_text_);
    for (const auto& c : clauses_.Controls()) {
        std::vector<clauses::TClauseControl*> shown;
        c->CollectLabels(shown);
        for (clauses::TClauseControl* part : shown) MakeTokenLabel(part);
    }
    LayoutLabels();
}

// Returns an empty string when the clauses are shown, else the reason they are not. The argument
// must not be the frame's own stored_, which the first ClearClauses empties before the text is
// read.
std::string TEditFormulaFrame::ShowCondition(const TStoredCondition& stored) {
    ClearClauses();
    SetClauseText(stored.clause_text);
    std::string reason;
    try {
        Initialize();
        // Text outside any clause, or a formula without clauses (a condition
        // some other way written), gives the frame nothing to show, and an
        // empty condition to hand back.
        if (clauses_.GetClauseText().empty() && (!Trim(stored.clause_text).empty() || !Trim(stored.formula).empty()))
            reason = "it holds no clause that can be shown.";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (reason.empty()) return reason;
    // Parsing may have stopped with some labels already made, so they are dropped again. This has
    // to come before stored_ and kept_ are set, because ClearClauses resets both.
    ClearClauses();
    stored_ = stored;
    kept_ = true;
    kept_reason_ = reason;
    // The texts written with it, as the user wrote them; else its clauses as
    // words; else (text outside any clause) the text without the clause marks.
    std::string shown = !Trim(stored.display).empty()   ? stored.display
                        : !Trim(stored.formula).empty() ? stored.formula
                                                        : clauses::ReadableClauseText(stored.clause_text);
    if (Trim(shown).empty()) shown = stored.clause_text;
    // Line breaks, tabs and other control characters become spaces. The cast keeps the bytes of
    // non-ASCII UTF-8 letters, negative where char is signed, from counting as control characters.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    unreadable_->setText(
        QString::fromStdString(Trim(shown) + "\nThis condition cannot be read: " + reason + " It is kept as stored."));
    panel_->hide();
    unreadable_->show();
    return reason;
}

void TEditFormulaFrame::ClearClauses() {
    kept_ = false;
    kept_reason_.clear();
    stored_ = {};
    unreadable_->hide();
    panel_->show();
    // The index would point into a list about to be emptied; at -1, a late loss of focus or a call
    // of EndEdit does nothing.
    editing_ = -1;
    // The labels and the raw control pointers go before clauses_ is cleared, so no label is left
    // pointing at a control that is gone.
    for (QLabel* l : labels_) delete l;
    labels_.clear();
    label_controls_.clear();
    clauses_.Clear();
}

void TEditFormulaFrame::MakeTokenLabel(clauses::TClauseControl* control) {
    auto* label = new QLabel(QString::fromStdString(control->GetDisplayText()), panel_);
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    label->installEventFilter(this);
    // Qt does not show a child added to a parent that is already visible, so each label needs its
    // own show.
    label->show();
    labels_.push_back(label);
    label_controls_.push_back(control);
    // Both lists must have their new entry by now, since colouring looks up the control by the
    // label's index.
    ColourLabel(labels_.size() - 1);
}

void TEditFormulaFrame::ColourLabel(size_t index) {
    QLabel* label = labels_[index];
    const bool blue = label_controls_[index]->Editable() && isEnabled();
    label->setStyleSheet(blue ? "color: blue;" : "color: black;");
    if (blue) label->setCursor(Qt::PointingHandCursor);
    else label->unsetCursor();
}

// A frame made read-only after its labels were built (a fired or read-only
// alert) shows them black: no label is offered for a click it would refuse.
void TEditFormulaFrame::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        for (size_t i = 0; i < labels_.size(); ++i) ColourLabel(i);
}

int TEditFormulaFrame::ClauseLabelWidth(const QLabel* label) {
    // The added space makes the gap between words: widths of 40 and 25 with it put three labels at
    // x 5, 45 and 70.
    return QFontMetrics(label->font()).horizontalAdvance(label->text() + " ");
}

void TEditFormulaFrame::LayoutLabels() {
    int x = 5;
    for (QLabel* l : labels_) {
        l->adjustSize();
        l->move(x, 5);
        x += ClauseLabelWidth(l);
    }
}

void TEditFormulaFrame::HideEditors() {
    for (QWidget* w : {static_cast<QWidget*>(combo_), static_cast<QWidget*>(edit_), static_cast<QWidget*>(spin_),
                       static_cast<QWidget*>(price_), static_cast<QWidget*>(date_), static_cast<QWidget*>(real_)})
        w->hide();
}

void TEditFormulaFrame::LabelClicked(int index) {
    // An open edit is closed first, while editing_ and editor_info_ still describe it; both are
    // overwritten below.
    EndEdit();
    HideEditors();
    clauses::TClauseControl* control = label_controls_[static_cast<size_t>(index)];
    editor_info_ = control->EditorInfo();
    QWidget* editor = EditorOf(editor_info_.kind);
    if (!editor) return;
    editing_ = index;
    QLabel* label = labels_[static_cast<size_t>(index)];
    editor->move(label->x(), label->y());
    switch (editor_info_.kind) {
        case TClauseEditorKind::kCombo: {
            const QSignalBlocker block(combo_);
            combo_->clear();
            for (const std::string& item : editor_info_.items) combo_->addItem(QString::fromStdString(item));
            combo_->setCurrentIndex(editor_info_.current);
            break;
        }
        case TClauseEditorKind::kSpin:
            // The range goes in before the value, because a spin box clamps to the range it has:
            // with 1 to 10 left from an earlier edit, 50 would become 10.
            spin_->setRange(editor_info_.minimum, editor_info_.maximum);
            spin_->setValue(static_cast<int>(editor_info_.number));
            break;
        case TClauseEditorKind::kPrice:
            price_->SetPrice(editor_info_.price_format, editor_info_.number);
            break;
        case TClauseEditorKind::kDate:
            date_->SetFormat(UserShortDateFormat(editor_info_.with_time));
            date_->SetDateTime(SerialToDateTime(editor_info_.number));
            break;
        case TClauseEditorKind::kReal:
            real_->setText(QString::fromStdString(clauses::ClauseNumberText(editor_info_.number)));
            break;
        case TClauseEditorKind::kNone: break;
    }
    // A refusal names the field by what the user reads: the clause's words
    // with the number being edited left out.
    QStringList words;
    for (size_t i = 0; i < labels_.size(); ++i)
        words << (static_cast<int>(i) == index ? QStringLiteral("...") : labels_[i]->text());
    // For labels "Close", ">" and "25" with the last one being edited, the caption is "Close >
    // ...".
    SetNumberFieldCaption(editor, words.join(' ').simplified());
    if (editor_info_.width > 0) editor->setFixedWidth(editor_info_.width);
    editor->adjustSize();
    editor->show();
    editor->raise();
    editor->setFocus(Qt::MouseFocusReason);
    if (editor_info_.kind == TClauseEditorKind::kCombo) combo_->showPopup();
}

void TEditFormulaFrame::EndEdit(bool next) {
    // Several events can end the same edit, such as a combo choice followed by the loss of focus;
    // the later calls stop here.
    if (editing_ < 0) return;
    const int index = editing_;
    QWidget* editor = EditorOf(editor_info_.kind);
    // A number or a date that is none is refused where it was typed: the edit goes on.
    if (editor == spin_ || editor == real_ || editor == price_ || editor == date_) {
        // On a refusal editing_ keeps its index and the control is not touched, so the user can
        // correct the entry and end the edit again.
        if (const QString problem = NumberFieldProblem(editor); !problem.isEmpty()) {
            RefuseNumberField(editor, problem);
            return;
        }
    }
    editing_ = -1;  // before anything below can call back in
    clauses::TClauseEditResult result;
    try {
        switch (editor_info_.kind) {
            case TClauseEditorKind::kCombo:
                combo_->hidePopup();
                result.index = combo_->currentIndex();
                result.text = combo_->currentText().toStdString();
                break;
            case TClauseEditorKind::kSpin:
                // Typed text the box has not yet taken over is read now, so that value() includes
                // it.
                spin_->interpretText();
                result.number = spin_->value();
                break;
            case TClauseEditorKind::kPrice: result.number = price_->GetPrice(); break;
            case TClauseEditorKind::kDate: result.number = DateTimeToSerial(date_->DateTime()); break;
            case TClauseEditorKind::kReal:
                result.number = real_->Number();
                break;
            case TClauseEditorKind::kNone: break;
        }
        // Uses the copied index, as editing_ is already -1. Only EConvertError is swallowed below;
        // another exception leaves this method.
        label_controls_[static_cast<size_t>(index)]->EndEdit(result);
    } catch (const EConvertError&) {
        // An unreadable price or number keeps the clause as it was.
    }
    // This runs before the editors are hidden, because hiding the focused widget makes Qt move the
    // focus by itself. Widgets directly on the panel are passed over, so the focus does not land
    // on another editor, and the circular chain ends when it comes back to this one.
    if (next && editor) {
        // On to the next control that takes the focus, as Tab would.
        for (QWidget* w = editor->nextInFocusChain(); w && w != editor; w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->parentWidget() != panel_) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
    }
    // Hiding an editor that has the focus sends a FocusOut back to eventFilter, which ignores it
    // because editing_ is -1.
    HideEditors();
    // Each text is read again from its control, so after a swallowed error the old value
    // reappears. The new layout then moves the words that follow, as when "9" becomes "100".
    for (size_t i = 0; i < labels_.size(); ++i)
        labels_[i]->setText(QString::fromStdString(label_controls_[i]->GetDisplayText()));
    LayoutLabels();
}

bool TEditFormulaFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == panel_) {
            EndEdit();
            HideEditors();
            // The press is passed on to the panel, while a press on an editable label is consumed
            // below.
            return false;
        }
        for (size_t i = 0; i < labels_.size(); ++i)
            if (watched == labels_[i] && isEnabled() && label_controls_[i]->Editable()) {
                LabelClicked(static_cast<int>(i));
                return true;
            }
    } else if (event->type() == QEvent::KeyPress && (watched == spin_ || watched == price_ || watched == real_ || watched == date_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed here, so it does not go on to press a dialog's default button; the
            // focus moves to the next control instead.
            EndEdit(true);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && editing_ >= 0 && watched == EditorOf(editor_info_.kind)) {
        // The combo's own list takes the focus while it is open, and another
        // window taking it is no end of the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool list_open = watched == combo_ && combo_->view()->isVisible();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !list_open) EndEdit();
    }
    // Focus events are not consumed, so the editor still does its own handling after the edit has
    // ended.
    return QFrame::eventFilter(watched, event);
}
