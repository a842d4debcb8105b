#pragma once
// 積算連携: the hand-over register's list of link files of every user in the shared link folder,
// with the export of the open design as a new link file and the delete of a link file with its
// row; the save name of a new file is asked by its own small dialog.
#include "foundation/MessageService.h"
#include "foundation/ui/FormEx.h"
#include "handover/register/SCIListModel.h"
#include "handover/xml/C33Export.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zq {

class TDbZQ;

// The save name of a new link file, with the design number and user it is filed under.
class TZOVKFrmFNmInp : public TFormEx
{
public:
    TZOVKFrmFNmInp(const QString &sekNo, const QString &userId, QWidget *owner = nullptr);
    int ShowModal(QWidget *owner);
    QString SaveName() const;

    QLineEdit *EdtFileName = nullptr;
    QLineEdit *EdtSekNo = nullptr;
    QLineEdit *EdtUserId = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnAbout = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class TFrmZOVKFList : public TFormEx
{
public:
    TFrmZOVKFList(TDbZQ &db, const TC33Settings &settings, QWidget *owner = nullptr);
    ~TFrmZOVKFList() override;

    // Reads the link folder (raising when it is missing) and lists the user's rows.
    bool Setup();
    int ShowModal(QWidget *owner);
    // The login name the rows are filed under and filtered by.
    QString LoginName;
    // The save name the export asks for (the dialog when not set).
    std::function<std::optional<QString>(TZOVKFrmFNmInp &)> AskSaveName;

    void BtnFindClick();
    void BtnImportClick();
    void BtnExportClick();
    void BtnDeleteClick();

    QLineEdit *EdtFileName = nullptr;
    QCheckBox *ChkUserId = nullptr;
    QPushButton *BtnFind = nullptr;
    QTableView *LstFiles = nullptr;
    QPushButton *BtnImport = nullptr;
    QPushButton *BtnExport = nullptr;
    QPushButton *BtnDelete = nullptr;
    QPushButton *BtnClose = nullptr;
    TSCIListModel &Model() { return *m_model; }
    // "積算連携インポート" after an import that ended normally, else empty.
    const QString &Result() const { return m_result; }

    void done(int result) override;

private:
    void DeleteSelected();
    void ImportSelected();
    // The open design's "%seki_kubn", empty without one.
    QString EstimateClass() const;
    void ExportDesign();
    void UpdateButtons(bool enabled);
    // Widens the number, user and date columns to what the loaded rows show.
    void FitColumns();
    const TSCIItem *Selected() const;
    bool Confirm(MsgKind kind, const QString &firstLine, const TSCIItem &item);
    bool WorkOpen() const;
    QString DesignNumber() const;

    TDbZQ &m_db;
    TC33Settings m_settings;
    TDbZOVK m_register;
    std::unique_ptr<TZOVKRegister> m_reg;
    std::unique_ptr<TSCIListModel> m_model;
    QString m_result;
};

// File > 積算連携...: the register list over Owner; true when a link file was imported from it.
bool RunZOVKFList(TDbZQ &db, const TC33Settings &settings, QWidget *owner);

} // namespace zq
