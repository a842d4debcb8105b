#pragma once
// The list dialogs of the schedule's work restrictions (作業制限・制約の登録) and non-work days
// (作業不能日の登録): the entries of a working copy of the caller's list, added, changed and
// deleted through the entry dialogs; OK copies the working list back, cancel leaves the
// caller's list as it was.
#include "foundation/ui/WindowUtil.h"
#include "mainwindow/ui/DialogParts.h"
#include "schedule/ui/FrmCoEntryAdd.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;

namespace zq {

class TFrmCoEntrySlctBase : public TEntryDialog
{
    Q_OBJECT
public:
    QTabWidget *PageControl = nullptr;
    QTreeWidget *ListView = nullptr;
    QCheckBox *ChkDefault = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *PMIns = nullptr;
    QAction *PMEdit = nullptr;
    QAction *PMDel = nullptr;

    // Centred over Owner, modal.
    int Execute(QWidget *owner);
    bool UseAsDefault() const;
    // The list index of the selected row's entry, or -1.
    int SelectedIndex() const;

    void PMInsClick();
    void PMEditClick();
    void PMDelClick();

protected:
    struct TColumn
    {
        QString Title;
        int Chars = 0; // computed width in "X"; 0 keeps the design width
        bool Right = false;
    };
    TFrmCoEntrySlctBase(QWidget *owner, const QString &objectName, const QString &caption,
                        const QString &page, const std::vector<TColumn> &columns,
                        const QString &entryWord);
    // Where a descendant adds controls under the list, inside the page.
    QVBoxLayout *PageLayout() const { return m_page; }
    // Rebuilds the rows from the working list, selecting the entry at Select (-1: none).
    void FillList(int select);

    virtual int EntryCount() const = 0;
    virtual QStringList RowTexts(int index) const = 0;
    // Runs the entry dialog for a new entry (Index -1) or the entry at Index; the entry's
    // index after OK, -1 after cancel.
    virtual int EditEntry(int index) = 0;
    virtual void DeleteEntry(int index) = 0;
    virtual void CopyBack() = 0;
    virtual void AfterFill() {}

    void showEvent(QShowEvent *event) override;
    // Every way of closing keeps the placement.
    void done(int result) override;

private:
    void BtnOKClick();
    void UpdateMenu();
    void ApplyColumnWidths();

    std::vector<TColumn> m_columns;
    QVBoxLayout *m_page = nullptr;
    bool m_placed = false;
    bool m_widthsApplied = false;
};

// The working copy of the caller's list and what is the same for both kinds of entry.
template <class List, class EntryDialog> class TFrmCoEntrySlctOf : public TFrmCoEntrySlctBase
{
public:
    // Keeps the caller's list and shows a copy of it, nothing selected.
    void Setup(List *list)
    {
        m_list = list;
        TBusyScope busy(this);
        m_work.CopyFrom(*list);
        FillList(-1);
    }
    const List &WorkList() const { return m_work; }

protected:
    using TFrmCoEntrySlctBase::TFrmCoEntrySlctBase;
    int EntryCount() const override { return m_work.Count(); }
    QStringList RowTexts(int index) const override { return EntryRowTexts(*m_work[index]); }
    int EditEntry(int index) override
    {
        EntryDialog entry(this);
        auto *item = index >= 0 ? m_work[index] : nullptr;
        entry.ShowEntry(item);
        if (entry.Execute(this) != QDialog::Accepted)
            return -1;
        return IndexOfEntry(entry.StoreEntry(m_work, item));
    }
    void DeleteEntry(int index) override { m_work.Delete(index); }
    void CopyBack() override { m_list->CopyFrom(m_work); }
    int IndexOfEntry(const void *entry) const
    {
        for (int i = 0; i < m_work.Count(); ++i)
            if (m_work[i] == entry)
                return i;
        return -1;
    }

    List *m_list = nullptr;
    List m_work;
};

class TFrmRestdaySlctXCO : public TFrmCoEntrySlctOf<TCoRestday_List, TFrmRestdayAddXCO>
{
public:
    explicit TFrmRestdaySlctXCO(QWidget *owner = nullptr);

    QLineEdit *DspHoseiRtu = nullptr;
    QLineEdit *DspHoseiNsu = nullptr;

protected:
    void AfterFill() override;
};

class TFrmHolidaySlctXCO : public TFrmCoEntrySlctOf<TCoHoliday_List, TFrmHolidayAddXCO>
{
public:
    explicit TFrmHolidaySlctXCO(QWidget *owner = nullptr);
};

} // namespace zq
