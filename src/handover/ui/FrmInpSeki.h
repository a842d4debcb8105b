#pragma once
// The estimating-contents dialog (積算内容入力): one grid row per contents row with the selected
// content, its explanation and its standards, the J codes on the pop-up menu, and a question
// before edits are dropped.
#include "foundation/ui/FormEx.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace zq {

class TDesignSpred;
class TDesignGrid;

class TFrmInpSeki : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmInpSeki(QWidget *owner = nullptr);
    ~TFrmInpSeki() override;

    // Level 5 for an element; JCodes offers the J codes in column 1.
    void Setup(int level, bool jCodes, const QString &contentsText, const QString &name);
    int ShowOver(QWidget *owner);
    // The document of the dialog's rows.
    QString ContentsXML() const;
    // The text as loaded, or as taken by OK.
    QString ContentsText() const { return m_contents; }

    TDesignGrid *Grid() const;
    TDesignSpred *DesignBook = nullptr;
    QLabel *MsyoLbl = nullptr;
    QLabel *PnlLvlName = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QMenu *PopupMenu = nullptr;
    QMenu *PMJ01to20 = nullptr;
    QMenu *PMJ21to40 = nullptr;
    QMenu *PMJ41to50 = nullptr;
    QAction *PLJxx = nullptr;
    QAction *PMCut = nullptr, *PMCopy = nullptr, *PMPaste = nullptr, *PMDelete = nullptr,
            *PMInsert = nullptr;

    // Prepares the pop-up menu for the current cell.
    void PopupMenuPopup();
    // Puts "Jnn " on the clipboard, pastes it into the cell and opens the cell editor.
    void PMJ01Click(const QString &code);
    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void BuildSheet();
    void LoadRows();
    void FitColumns();
    void CreatePopup();
    // Asks before changes are dropped; false keeps the dialog open.
    bool CanClose();
    bool m_jCodes = false;
    int m_level = 0;
    QString m_contents;
    QString m_name;
    bool m_answered = false;
};

} // namespace zq
