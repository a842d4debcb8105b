#pragma once
// The business categories offered to the user and the master systems they use. The controller
// declares the descriptors; which master systems belong to which category is installation data
// kept in the resource file.
#include "foundation/LibList.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace zq {

class TXMLTag;

// One business category or master system. Ident is one CSV line whose fields 1 and 2 carry the
// numbers of the list that holds it.
struct TOptionDescriptor
{
    QString Ident;
    QString Caption;
    bool Enabled = true;
};

struct TGkbnOption
{
    const TOptionDescriptor *Descriptor = nullptr; // not owned
    int32_t Order = 0;
    int32_t Code = 0; // GYOMUKUBN
};

class TGkbnOptions : public TListObject<TGkbnOption>
{
public:
    // Code := Ident field 1 (0 when absent); Order := Ident field 2, or the new index when that
    // is 0 or absent.
    int Add(const TOptionDescriptor *descriptor);
    TGkbnOption *FindByDescriptor(const TOptionDescriptor *descriptor) const;
    TGkbnOption *FindByCode(int32_t code) const;
    void SortByOrder();
};

struct TSMstOption
{
    const TOptionDescriptor *Descriptor = nullptr; // not owned
    bool Selected = false;
    int32_t Position = 0;    // index when added
    int32_t SystemClass = 0; // SYSTEMKUBN
    QString CodeText;        // JICHITAICODE
};

// A master system that belongs to a business category.
struct TCategoryMasterPair
{
    const TOptionDescriptor *Category = nullptr;
    const TOptionDescriptor *Master = nullptr;
};
using TCategoryMasterPairs = std::vector<TCategoryMasterPair>;

class TSMstOptions : public TListObject<TSMstOption>
{
public:
    // Selected := Enabled; SystemClass := Ident field 1 (0 when absent); CodeText := field 2.
    int Add(const TOptionDescriptor *descriptor);
    // Selects exactly the enabled master systems paired with the category of Code.
    void SelectForCategory(int32_t code, const TGkbnOptions &categories,
                           const TCategoryMasterPairs &pairs);
    int CountEnabled() const;
    TSMstOption *FindByDescriptor(const TOptionDescriptor *descriptor) const;
    TSMstOption *FindByClassAndCode(int32_t systemClass, const QString &codeText) const;
};

// The pairs of the resource file: rows "ParamGyomuMaster"/"Data" holding
// "<business code>,<system class>,<municipality code>". Rows naming a category or master system
// that the lists do not hold are left out.
TCategoryMasterPairs ReadCategoryMasterPairs(const TXMLTag &resource,
                                             const TGkbnOptions &categories,
                                             const TSMstOptions &masters);

} // namespace zq
