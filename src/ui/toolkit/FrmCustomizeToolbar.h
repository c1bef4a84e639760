#pragma once
// Customize Toolbar: which buttons a window's toolbar shows and in which order, small or
// large icons, with or without captions. Every change reaches the caller's toolbar at once.
#include "ui/toolkit/window_fwd.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QListWidgetItem;

namespace mv {

class ImageList;
class TBToolbar;

class FrmCustomizeToolbar : public QDialog {
public:
    explicit FrmCustomizeToolbar(QWidget* parent = nullptr);
    ~FrmCustomizeToolbar() override;

    QGroupBox* fraAvail = nullptr;
    QListWidget* ListView1 = nullptr; // available buttons
    QGroupBox* fraCurrent = nullptr;
    QListWidget* ListView2 = nullptr; // toolbar buttons
    // 0 Close, 1 Reset, 2 Help, 3 Move Up, 4 Move Down, 5 Add, 6 Remove, 7 Add All, 8 Remove All
    std::array<QPushButton*, 9> cmdTb{};
    QLabel* Label1 = nullptr;
    QComboBox* cboDisplay = nullptr;
    QCheckBox* chkSize = nullptr;
    ImageList* imlToolbarLarge = nullptr;
    ImageList* imlToolbarSmall = nullptr;

    void ShowAll();
    void RefreshTB();
    void ShowDefault();
    void ShowTB(const QString& list);
    void Customize() {}
    void Init(TBToolbar* oTB, ImageList* oIMLSMALL, ImageList* oIMLLARGE);
    void SetimlToolbarLarge(const ImageList& imlList);
    void SetimlToolbarSmall(const ImageList& imlList);
    void SetAll(const QString& list);
    QString GetAll() const;
    void SetDefault(const QString& list);
    QString GetDefault() const;
    void SetCurrent(const QString& list);
    QString GetCurrent() const;
    void ShowText(bool bText);
    bool GetText() const { return m_showText; }
    void SmallIcon(bool bIcon);
    QString GetIcon() const { return m_smallIcon ? QStringLiteral("True") : QStringLiteral("False"); }
    bool CheckVisible(const QString& sButton) const;

    void cmdTb_Click(int index);
    void reject() override; // Esc and the close box: as Close

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activate();
    void FillToolbarList();
    void FillAvailableList();
    void FillLists();
    QListWidgetItem* ButtonItem(const QString& key, int image) const;
    void UpdateButtonStates();
    void Add();
    void Remove();
    void Move(int step);
    void InsertAt(int position, const QString& key);
    void DeleteAt(int position);
    void SwapAt(int a, int b);
    bool HandleShortcut(int key);

    QStringList m_allKeys;
    QStringList m_allTips;
    QStringList m_default;
    QStringList m_current;
    QStringList m_available;
    TBToolbar* m_toolbar = nullptr;
    ImageList* m_callerSmall = nullptr;
    ImageList* m_callerLarge = nullptr;
    bool m_showText = true;
    bool m_smallIcon = true;
};

// Runs the dialog on the caller's toolbar and lists. smallIcons and showText go in and come
// back; result is the new current button list.
void RunCustomizeToolbar(TBToolbar* toolbar, const QString& allList, const QString& currentList,
                         const QString& defaultList, ImageList* large, ImageList* small, bool& smallIcons,
                         bool& showText, QString& result);

} // namespace mv
