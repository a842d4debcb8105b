#pragma once
// An in-memory row set with declared fields: a class declares its fields and flags in
// DeclareRecord (as a table does) and the typed accessors read and write the current row.
#include "database/DbTypes.h"
#include "foundation/LibList.h"

#include <memory>
#include <vector>

namespace zq {

class TMyTbl;
class TXMLNode;

class TMyMem : public TMyFieldAccess
{
public:
    TMyMem();
    ~TMyMem() override;
    TMyMem(const TMyMem &) = delete;
    TMyMem &operator=(const TMyMem &) = delete;

    void Clear();
    void AddRow();
    void InsertRow(int index);
    // Removes a row; the current row stays the same row, or when it was the one removed, the
    // row that took its place (the new last row when it was the last).
    int DeleteRow(int index);
    void SetRowIndex(int index);
    int RowIndex() const { return m_current; }
    // The current row's fields (its identity).
    TMyFld &CurrentRow();
    void SelectRow(const TMyFld &row);
    void Exchange(int i, int j);
    // CompareExchange(mem, i, j), i < j: exchanges the rows (Exchange) and returns true when
    // row j belongs before row i.
    template <class F> void Sort(F &&compareExchange)
    {
        ShellSort(*this, Count(), std::forward<F>(compareExchange));
    }
    // Compare(mem, index): 0 on a match, < 0 when the row sorts before the wanted one.
    template <class F> int Search(bool binary, F &&compare)
    {
        auto c = [&](TMyMem &m, int i, int) { return compare(m, i); };
        return binary ? BinarySearch(*this, Count(), 0, c) : LinearSearch(*this, Count(), 0, c);
    }
    int Count() const { return int(m_rows.size()); }

    qint32 GetInteger(int index) override;
    void SetInteger(int index, qint32 value) override;
    qint16 GetSmallint(int index) override;
    void SetSmallint(int index, qint16 value) override;
    Extended GetFloat(int index) override;
    void SetFloat(int index, Extended value) override;
    QString GetString(int index) override;
    void SetString(int index, const QString &value) override;
    QVariant GetVariant(int index) override;
    void SetVariant(int index, const QVariant &value) override;
    TXMLTag *GetXML(int index) override;
    void SetXML(int index, const TXMLTag *doc) override;

    void CopyToMem(TMyMem &target);
    void CopyToTable(TMyTbl &target);
    // The current row from and to the child elements of node, one per declared field.
    void ReadXML(TXMLTag &doc, TXMLNode *node);
    void WriteXML(TXMLTag &doc, TXMLNode *node);

protected:
    // The one operation a record-buffer class overrides.
    virtual void DeclareRecord() {}
    void RunDeclare() override { DeclareRecord(); }

private:
    std::unique_ptr<TMyFld> NewRow();
    TMyFldItem &Cell(int index);

    std::vector<std::unique_ptr<TMyFld>> m_rows;
    int m_current = 0;
};

// Copies the same-named fields (placeholders never) with the accessors of the field types of
// the target, or of the source when byTargetTypes is false.
void CopyByName(TMyFieldAccess &source, TMyFieldAccess &target, bool byTargetTypes);

} // namespace zq
