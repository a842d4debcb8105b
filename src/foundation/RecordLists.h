#pragma once
// Owning lists of the tree and sheet-list views and of design imports.
#include "foundation/LibList.h"
#include "foundation/TreeRecords.h"

#include <array>

namespace zq {

// Undo record of tree editing: action code, undo sequence number, four position values.
struct TTrUndo
{
    qint32 Action;
    qint32 UndoNo;
    std::array<qint32, 4> Position;
};

// Undo record of sheet-list editing.
struct TLsUndo
{
    std::array<qint32, 7> Values;
};

// Index pair of a design import.
struct TIDXRec
{
    qint32 OldNo = 0;
    qint32 NewNo = 0;
};

template <class T> class TAddNewList : public TListObject<T>
{
public:
    T *AddNew() override { return this->AppendNew(); }
};

using TTrUndoList = TAddNewList<TTrUndo>;
using TLsUndoList = TAddNewList<TLsUndo>;
// AddNew gives a node record whose sheet list and document are both absent.
using TTrObjList = TAddNewList<TTrObj>;
using TLsObjList = TListObject<TLsObj>;
using TIDXList = TListObject<TIDXRec>;

} // namespace zq
