#pragma once
// Figures placed on a sheet: embedded objects and pictures, each in its own container.
#include "foundation/LibList.h"
#include "foundation/ObjectBytes.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace zq {

struct TFigObj
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::unique_ptr<TObjectBytes> Container;
    QString Name;     // unique within the list
    QString FilePath; // the file the figure came from
};

class TSheet;

class TFigList : public TListObject<TFigObj>
{
public:
    // Sheet is the sheet the figures stand on; its views are told of new figures.
    explicit TFigList(TSheet *Sheet = nullptr)
        : m_sheet(Sheet)
    {
    }
    TSheet *Sheet() const { return m_sheet; }
    // A new figure with an empty container; returns its index.
    int AddFigure();
    // -1 for an empty name; else a new figure with a unique name and the path, loaded from the
    // file with Load (position 0, 0 and the content's size). Raises when the file cannot be read.
    int AddFromFile(const QString &FileName, bool Load);
    TFigObj *FindName(const QString &Name) const;
    // The name a figure of FileName gets: the file name, or "name~N.ext" when that is taken.
    QString UniqueName(const QString &FileName) const;

private:
    TSheet *m_sheet;
};

} // namespace zq
