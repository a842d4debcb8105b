#pragma once
// The book and sheet lists the in-memory back ends keep alike: records of their own type found by
// name, the current entry and the one last selected by name (which RestoreCurrent goes back to).
#include "output/workbook/XlsBook.h"

namespace zq {

template <typename Info> class TXlsSheetList : public TXlsSheet
{
public:
    using TXlsSheet::TXlsSheet;

    TXlsSheetInfo *GetSheetInfo(int index) override { return SheetAt(index); }
    int AddSheetInfo() override { return Add(std::make_unique<Info>()); }
    TXlsSheetMethod *SelectSheet(const QString &name) override
    {
        const int index = IndexOfSheet(name);
        // A writer that went on after a wrong name would write into no sheet at all.
        if (index < 0)
            throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
        m_lastSelected = index;
        Method()->ActivateSheet(index);
        return Method();
    }
    int IndexOfSheet(const QString &name) override
    {
        for (int i = 0; i < Count(); ++i)
            if (GetItem(i)->Name == name)
                return i;
        return -1;
    }
    QString SheetNameAt(int index) override
    {
        const Info *info = SheetAt(index);
        return info ? info->Name : QString();
    }

    Info *SheetAt(int index) const
    {
        return index >= 0 && index < Count() ? static_cast<Info *>(GetItem(index)) : nullptr;
    }
    Info *CurrentSheet() const { return SheetAt(m_current); }
    void SetCurrent(int index) { m_current = index; }
    void RestoreCurrent() { m_current = m_lastSelected; }

protected:
    // Forgets the records, which point into sheets that are going.
    void ForgetSheets()
    {
        Clear();
        m_current = m_lastSelected = -1;
    }
    int CurrentIndex() const { return m_current; }

private:
    int m_current = -1;
    int m_lastSelected = -1;
};

template <typename Info> class TXlsBookList : public TXlsBook
{
public:
    using TXlsBook::TXlsBook;

    TXlsBookInfo *GetBookInfo(int index) override { return BookAt(index); }
    TXlsBookMethod *SelectBook(const QString &fileName) override
    {
        const int index = IndexOfBook(fileName);
        if (index < 0)
            throw EXlsBookError(QString::fromUtf16(kBookSelectError));
        m_lastSelected = index;
        if (!Method()->SelectBook(index))
            throw EXlsBookError(QString::fromUtf16(kBookSelectError));
        return Method();
    }
    TXlsSheet *GetSheets() override
    {
        Info *info = BookAt(m_current);
        return info ? info->Sheets.get() : nullptr;
    }
    int IndexOfBook(const QString &fileName) override
    {
        for (int i = 0; i < Count(); ++i)
            if (GetItem(i)->FileName == fileName)
                return i;
        return -1;
    }

    Info *BookAt(int index) const
    {
        return index >= 0 && index < Count() ? static_cast<Info *>(GetItem(index)) : nullptr;
    }
    void SetCurrent(int index) { m_current = index; }
    void RestoreCurrent() { m_current = m_lastSelected; }

protected:
    int CurrentIndex() const { return m_current; }

private:
    int m_current = -1;
    int m_lastSelected = -1;
};

// Selecting a book by index makes it current; it answers whether there is such a book.
template <typename List> class TXlsListBookMethod : public TXlsBookMethod
{
public:
    explicit TXlsListBookMethod(List *book)
        : TXlsBookMethod(book)
    {
    }
    bool SelectBook(int index) override
    {
        Owner()->SetCurrent(index);
        return Owner()->BookAt(index) != nullptr;
    }
    void RestoreCurrent() override { Owner()->RestoreCurrent(); }

protected:
    List *Owner() const { return static_cast<List *>(Book()); }
};

} // namespace zq
