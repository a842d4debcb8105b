/*
 * Lets a test decide what a sheet's events do and read back which changes were announced. A sheet
 * calls the overrides, and these pass their arguments, less the sheet, to the function set for
 * that event. While no function is set, the text events answer false and the others have no
 * effect. The functions are public members, so a test can set or replace them after the object is
 * attached to a sheet.
 */
#pragma once
// An editor's sheet events made of replaceable functions, a numbered attachment, and a view that
// records the change notifications it receives. Events given a book take themselves off its
// sheets when they go, as an editor does, so a book outliving them never calls them.
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetEvents.h"

#include <functional>
#include <vector>

struct NumberAttachment : zq::TListAttachment
{
    explicit NumberAttachment(int value)
        : Value(value)
    {
    }
    int Value;
};

// Gives -1 for a null pointer as well as for an attachment of another type, because dynamic_cast
// yields null for both. A test that stores -1 itself could not tell the cases apart.
inline int AttachedNumber(const zq::TListAttachment *object)
{
    const auto *number = dynamic_cast<const NumberAttachment *>(object);
    return number ? number->Value : -1;
}

class FakeSheetEvents : public zq::ISheetEvents
{
public:
    using Text = std::function<bool(int col, int row, int index, QString &text)>;
    using Create = std::function<void(std::unique_ptr<zq::TListAttachment> &slot)>;
    using Free = std::function<void(std::unique_ptr<zq::TListAttachment> object)>;
    using Paste = std::function<void(zq::TListAttachment *source, zq::TListAttachment *target,
                                     uint8_t &result, int paste, int cut, int line)>;
    // Without a book the destructor has no sheets to search, so the test must detach the events
    // itself.
    FakeSheetEvents() = default;
    explicit FakeSheetEvents(zq::TBook *book)
        : m_book(book)
    {
    }
    // The book must still be alive here, since its sheets are searched. Sheets that have been
    // given other events in the meantime keep them.
    ~FakeSheetEvents() override
    {
        for (int i = 0; m_book && i < m_book->SheetCount(); ++i)
            if (m_book->GetSheet(i)->Events() == this)
                m_book->GetSheet(i)->SetEvents(nullptr);
    }
    FakeSheetEvents(const FakeSheetEvents &) = delete;
    FakeSheetEvents &operator=(const FakeSheetEvents &) = delete;

    Text Calc, Display;
    Create RowCreate, ColCreate;
    Free RowFree, ColFree;
    Paste RowPaste, ColPaste;

    // The empty function is tested first, because calling an empty std::function throws. The text
    // is then left as the caller passed it.
    bool OnCalc(zq::TSheet &, int col, int row, int index, QString &text) override
    {
        return Calc && Calc(col, row, index, text);
    }
    bool OnDisplay(zq::TSheet &, int col, int row, int index, QString &text) override
    {
        return Display && Display(col, row, index, text);
    }
    void OnRowCreate(zq::TSheet &, std::unique_ptr<zq::TListAttachment> &slot) override
    {
        if (RowCreate)
            RowCreate(slot);
    }
    void OnColCreate(zq::TSheet &, std::unique_ptr<zq::TListAttachment> &slot) override
    {
        if (ColCreate)
            ColCreate(slot);
    }
    // The object is owned by this call: it is handed on to the function, or destroyed on return
    // when none is set.
    void OnRowFree(zq::TSheet &, std::unique_ptr<zq::TListAttachment> object) override
    {
        if (RowFree)
            RowFree(std::move(object));
    }
    void OnColFree(zq::TSheet &, std::unique_ptr<zq::TListAttachment> object) override
    {
        if (ColFree)
            ColFree(std::move(object));
    }
    // The attachments are only lent, and result is passed by reference, so the function can change
    // the caller's value.
    void OnRowPaste(zq::TSheet &, zq::TListAttachment *source, zq::TListAttachment *target,
                    uint8_t &result, int paste, int cut, int line) override
    {
        if (RowPaste)
            RowPaste(source, target, result, paste, cut, line);
    }
    void OnColPaste(zq::TSheet &, zq::TListAttachment *source, zq::TListAttachment *target,
                    uint8_t &result, int paste, int cut, int line) override
    {
        if (ColPaste)
            ColPaste(source, target, result, paste, cut, line);
    }

private:
    zq::TBook *m_book = nullptr;
};

// Keeps a copy of each change in the order received, so that a test can count one kind after
// several edits.
class ChangeRecorder : public zq::ISheetObserver
{
public:
    void SheetChanged(const zq::TSheetChange &change) override { Changes.push_back(change); }
    int Count(zq::TSheetChangeKind kind) const
    {
        int n = 0;
        for (const auto &c : Changes)
            n += c.Kind == kind ? 1 : 0;
        return n;
    }
    std::vector<zq::TSheetChange> Changes;
};
