// live_panel.h — the live-data panel of the main window's top bar: the symbol
// box with the history of symbols used, the interval box, the bar (or day)
// count with its days-or-bars choice, the all-sessions box, the quote-list
// and connection buttons, and the new-live-chart command. Its layout follows
// the selected live-data feed. It also keeps the alert-list button's "A?"
// and its flash, the symbol-history commands and the feed items of the Tools
// menu. Live charts are opened by the screen manager; the panel only hands
// it the request (ILivePanelRoads, which tests record).
#pragma once
#include "shell/command_states.h"

#include <QObject>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class TBrokerContract;
class TQuovaneMainForm;
class TRepeatTimer;

// What the panel's requests ask of the screen manager.
class ILivePanelRoads {
public:
    virtual ~ILivePanelRoads() = default;
    // A live chart for the symbol and interval of the panel's boxes.
    virtual void OpenLiveChartFromEntry(int data_feed, bool request_by_days, int count) = 0;
    virtual void OpenIBChart(const TBrokerContract& contract) = 0;
    virtual void ToggleQuotesWindow() = 0;
};

class TLivePanel : public QObject {
    Q_OBJECT
public:
    // Fills the main window's live-data panel, installs the live commands and
    // lays the panel out for the selected feed.
    explicit TLivePanel(TQuovaneMainForm& main);
    ~TLivePanel() override;

    // Where requests go (none: the main window's screen manager).
    void SetRoads(ILivePanelRoads* roads) { roads_ = roads; }
    // The flash's timer (none: the panel's own on the event loop).
    void SetFlashTimer(TRepeatTimer* timer);

    // ---- the feed ----
    // The feed the panel is laid out for (QV.INI [Livedata] DataFeed).
    TLiveFeed Feed() const { return feed_; }
    // Reads the selected feed and lays the panel out again when it changed.
    void RefreshFeed();
    // The panel, its controls and the feed's menu items for `feed`.
    void ApplyFeedLayout(TLiveFeed feed);
    // The command inputs the panel knows: the feed and the symbol box's Sorted flag.
    void FillCommandInputs(TCommandInputs& in) const;
    // The idle update: the feed, "A?"/"A" and the new-live-chart action.
    void IdleUpdate();

    // ---- accessors for the screen manager ----
    std::string GetSymbolText() const;
    std::string GetIntervalText() const;
    bool GetAllSessions() const;
    void SetSymbolText(const std::string& symbol);
    bool GetRequestByDays() const;
    // The bar box as a number; 1 when it is not one.
    int GetBarsToGet() const;
    // Refills the symbol box from [Symbols] and adds [Intervals] to the
    // interval box, which is cleaned; nothing for the broker's feed.
    void RefreshSymbolLists();

    // ---- commands ----
    // Enabled for the broker's feed always, else when the interval, symbol and bar boxes all hold text.
    bool CanRequestLiveChart() const;
    void RequestLiveChart();
    void EditSymbolHistory();
    void SortSymbols();
    // The selected feed's connection question (none: false).
    bool ConfirmFeedConnection() const;

    // ---- the alert-list button ----
    // Red text, then the caption and the caption with "!" in turn, 100 times,
    // one change a tick; the text stays red until the alert list is opened.
    void FlashAlertButton();
    void FlashTick();
    bool Flashing() const { return flash_changes_left_ > 0; }
    // The alert list was asked for: the flash ends and the text turns black.
    void AlertListOpened();

    QComboBox* SymbolBox() const { return symbol_box_; }
    QComboBox* IntervalBox() const { return interval_box_; }
    QComboBox* DaysOrBarsBox() const { return days_or_bars_box_; }
    QLineEdit* BarsBox() const { return bars_box_; }
    QCheckBox* AllSessionsBox() const { return all_sessions_box_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void InstallCommands();
    void UpdateLiveAction();
    void ReloadSymbolBox();
    void SetAlertButtonRed(bool red);
    QToolButton* AlertButton() const;
    ILivePanelRoads& Roads();

    TQuovaneMainForm& main_;
    std::unique_ptr<ILivePanelRoads> own_roads_;
    ILivePanelRoads* roads_ = nullptr;
    std::unique_ptr<TRepeatTimer> own_flash_timer_;
    TRepeatTimer* flash_timer_ = nullptr;
    TLiveFeed feed_ = TLiveFeed::kNone;
    bool laid_out_ = false;

    QWidget* panel_ = nullptr;
    QToolButton* quote_button_ = nullptr;
    QToolButton* status_button_ = nullptr;
    QToolButton* new_live_chart_button_ = nullptr;
    QLabel* all_sessions_label_ = nullptr;
    QCheckBox* all_sessions_box_ = nullptr;
    QLabel* bars_label_ = nullptr;
    QComboBox* days_or_bars_box_ = nullptr;
    QComboBox* symbol_box_ = nullptr;
    QComboBox* interval_box_ = nullptr;
    QLineEdit* bars_box_ = nullptr;

    std::string flash_caption_;
    int flash_changes_left_ = 0;
};
