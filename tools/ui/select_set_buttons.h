// select_set_buttons.h — the main window's tool buttons that choose a saved
// set: besides starting their tool, each shows a small blue triangle in its
// bottom-right corner; the right (or middle) mouse button pressed on it
// opens a menu of the saved set files of the button's kind, and the one
// chosen is copied into the QvDesk.Ini section its tool reads. The current
// set (the section's CurrentSet) is the button's hint, "No Set" when none.
//   TSelectSetSpeedButton: one set file into one section;
//   TSelectCombinedSetSpeedButton: a combined file naming a price and a time set;
//   TSelectFibTimeSpeedButton: the fast Fibonacci time set of three files.
// The sections and extensions are properties, so the main window can move a
// button to another section (the Auto box, the count mode) by name.
#pragma once
#include "shell/base/main_tool_host.h"
#include "shell/base/button_makers.h"

#include <QToolButton>

class QMenu;

class TSelectSetSpeedButton : public QToolButton, public ICornerMenuButton {
    Q_OBJECT
    Q_PROPERTY(QString Extension READ Extension WRITE SetExtension)
    Q_PROPERTY(QString IniSection READ IniSection WRITE SetIniSection)
public:
    explicit TSelectSetSpeedButton(QWidget* parent = nullptr);

    QString Extension() const { return extension_; }
    void SetExtension(const QString& extension) { extension_ = extension; }
    QString IniSection() const { return ini_section_; }
    // Also reloads the current set name.
    void SetIniSection(const QString& section);
    QString CurrentSetName() const { return current_set_; }
    // [IniSection] CurrentSet ("No Set" when missing) becomes the name and the hint.
    void LoadCurrentSet();

    // The corner triangle: the bottom-right 8 pixels.
    QRect CornerRect() const;
    bool InCornerMenu(const QPoint& at) const override;
    // The menu of set files, filled on each right press in the corner.
    QMenu* SetMenu() const { return menu_; }

signals:
    // A set was chosen and applied.
    void SelectionChange(TSelectSetSpeedButton* sender);

protected:
    // Copies the current set into QvDesk.Ini.
    virtual void ApplySet();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void FillMenu();
    void ChooseSet(const QString& name);

    QString extension_, ini_section_, current_set_;
    QMenu* menu_;
};

class TSelectCombinedSetSpeedButton : public TSelectSetSpeedButton {
    Q_OBJECT
    Q_PROPERTY(QString PriceIniFileSection READ PriceIniFileSection WRITE SetPriceIniFileSection)
    Q_PROPERTY(QString TimeIniFileSection READ TimeIniFileSection WRITE SetTimeIniFileSection)
    Q_PROPERTY(QString PriceSetExtension READ PriceSetExtension WRITE SetPriceSetExtension)
    Q_PROPERTY(QString TimeSetExtension READ TimeSetExtension WRITE SetTimeSetExtension)
public:
    using TSelectSetSpeedButton::TSelectSetSpeedButton;
    QString PriceIniFileSection() const { return price_section_; }
    void SetPriceIniFileSection(const QString& s) { price_section_ = s; }
    QString TimeIniFileSection() const { return time_section_; }
    void SetTimeIniFileSection(const QString& s) { time_section_ = s; }
    QString PriceSetExtension() const { return price_extension_; }
    void SetPriceSetExtension(const QString& s) { price_extension_ = s; }
    QString TimeSetExtension() const { return time_extension_; }
    void SetTimeSetExtension(const QString& s) { time_extension_ = s; }

protected:
    void ApplySet() override;

private:
    QString price_section_, time_section_, price_extension_, time_extension_;
};

class TSelectFibTimeSpeedButton : public TSelectSetSpeedButton {
    Q_OBJECT
public:
    using TSelectSetSpeedButton::TSelectSetSpeedButton;

protected:
    void ApplySet() override;
};

// Installs the makers of the main window's set buttons with their sections
// and extensions, and puts the release step of each tool button before its
// command; after the tool buttons' commands are installed.
void InstallSetButtons();

