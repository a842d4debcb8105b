#pragma once
// The file dialogs of the system: open and save, owned by the calling window, and a folder
// picker whose result is never a missing folder.
#include <QFileDialog>
#include <QPointer>

namespace zq {

class TVistaStyleDialog
{
public:
    explicit TVistaStyleDialog(QWidget *owner);
    virtual ~TVistaStyleDialog() = default;

    QWidget *Owner() const { return m_owner; }
    QString FileName;
    // "description|pattern;pattern|description|pattern" as the filters are written everywhere.
    QString Filter;
    int FilterIndex = 1; // 1-based
    QString InitialDir;
    QString Title;
    QString DefaultExt;
    QStringList Files;

    // Shows the dialog modally over the owner; true when the user confirmed.
    virtual bool Execute() = 0;
    // The dialog while it is shown (tests answer it); nil otherwise.
    QFileDialog *Dialog() const { return m_dialog; }

    // The filter text as name filters: "説明 (*.a *.b)".
    static QStringList NameFilters(const QString &filter);

protected:
    bool Run(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode);

private:
    QPointer<QWidget> m_owner;
    QPointer<QFileDialog> m_dialog;
};

class TVistaOpenDialog : public TVistaStyleDialog
{
public:
    using TVistaStyleDialog::TVistaStyleDialog;
    bool AllowMultiSelect = false;
    bool Execute() override;
};

class TVistaSaveDialog : public TVistaStyleDialog
{
public:
    using TVistaStyleDialog::TVistaStyleDialog;
    bool Execute() override;
};

class TVistaFolderDialog : public TVistaStyleDialog
{
public:
    explicit TVistaFolderDialog(QWidget *owner);
    bool Execute() override;
    // The folder part of the chosen file name; the program's folder when there is none or it
    // does not exist.
    QString Directory() const;
};

} // namespace zq
