/*
 * Turns rows of the tree and sheet tables into the node and sheet objects held in memory, and
 * copies node objects. The two field lists name the columns that the loaders read, so a list and
 * its loader must change together. The loaders work on the row the table currently stands on and
 * overwrite only the members they know. Both copy functions share one member-by-member helper and
 * differ in how they treat the sheets, the order and the standard mark.
 */
#include "database/TreeNodeRecords.h"

#include "database/FormulaServices.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

// Only the value 1 counts as set; a flag holding 2 gives false.
bool FlagSet(TMyTbl &table, int flag)
{
    return table.GetFlag(flag) == 1;
}

// Every field but the owned lists and the document.
void CopyPlainFields(const TTrObj &s, TTrObj &t)
{
    // A member added to TTrObj has to be added here as well, or both kinds of copy lose it.
    t.TrGyomu = s.TrGyomu;
    t.TrNo = s.TrNo;
    t.TrLvl = s.TrLvl;
    t.TrPNo = s.TrPNo;
    t.TrOrder = s.TrOrder;
    t.TrGrp = s.TrGrp;
    t.TrMrk = s.TrMrk;
    t.TrISlt = s.TrISlt;
    t.TrWSlt = s.TrWSlt;
    t.TrNew = s.TrNew;
    t.TrTotal = s.TrTotal;
    t.TrHonFutai = s.TrHonFutai;
    t.TrLock = s.TrLock;
    t.TrDaikaMrk = s.TrDaikaMrk;
    t.TrExpd = s.TrExpd;
    t.TrVisb = s.TrVisb;
    t.TrCode = s.TrCode;
    t.TrKanri = s.TrKanri;
    t.TrNam = s.TrNam;
    t.TrKika = s.TrKika;
    t.TrTani = s.TrTani;
    t.TrSryInp = s.TrSryInp;
    t.TrStd = s.TrStd;
    t.TrSpc = s.TrSpc;
    t.TrSekMrk = s.TrSekMrk;
    t.TrSyukei = s.TrSyukei;
    // The copy gets a document of its own, so editing one node does not change the other. A source
    // without a document yields an empty one, not a null pointer.
    t.TrXml = std::make_unique<TXMLTag>();
    if (s.TrXml)
        t.TrXml->CopyFrom(*s.TrXml);
}

} // namespace

const std::vector<int> &TrObjFields()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const std::vector<int> fields = {
        trwTREENO,      trwTREELEVEL,     trwPARENTNO,      trwTREEORDER,    trwDELCOUNT,
        trwLISTKUBN,    trwFLAG,          trwTOTALFLAG,     trwSENTAKUSIGN,  trwHONFUTAIKUBN,
        trwMSYOCODE,    trwKANRICODE,     trwMSYONAME,      trwMSYOKIKA,     trwMSYOTANI,
        trwTREESANSIKI, trwSYUKEITAIKUBN, trwKASETUKOUFLAG, trwSYUKOUSYUCODE};
    return fields;
}

const std::vector<int> &LsObjFields()
{
    static const std::vector<int> fields = {slwSUMLISTNO,    slwCONNECTFLAG,   slwTREENO,
                                            slwSUMLISTORDER, slwDELCOUNT,      slwSENTAKUSIGN,
                                            slwSUMLISTKUBN,  slwLISTNAME,      slwLISTSYBT,
                                            slwFLAG,         slwSUMLISTSANSIKI};
    return fields;
}

// Leaves TrGyomu, TrNew, TrTotal and LsList as they were, so a reused object keeps its old sheets
// unless the caller clears them.
void LoadTrObj(TTblTRW &table, TTrObj &obj)
{
    obj.TrNo = table.GetInteger(trwTREENO);
    obj.TrLvl = table.GetSmallint(trwTREELEVEL);
    obj.TrPNo = table.GetInteger(trwPARENTNO);
    obj.TrOrder = table.GetInteger(trwTREEORDER);
    obj.TrGrp = SheetGroupFromCode(table.GetString(trwLISTKUBN));
    // Three separate flags are packed into one mark: office 1, contractor 2, incomplete 4. A row
    // with the office and incomplete flags gives 5.
    obj.TrMrk = quint8((FlagSet(table, trfOfficeMark) ? 1 : 0) |
                       (FlagSet(table, trfContractorMark) ? 2 : 0) |
                       (FlagSet(table, trfIncomplete) ? 4 : 0));
    obj.TrISlt = quint8(table.GetSmallint(trwSENTAKUSIGN));
    // The working selection starts equal to the stored one.
    obj.TrWSlt = obj.TrISlt;
    obj.TrHonFutai = quint8(table.GetSmallint(trwHONFUTAIKUBN));
    obj.TrLock = FlagSet(table, trfLock);
    obj.TrDaikaMrk = FlagSet(table, trfPriceComposed);
    obj.TrExpd = FlagSet(table, trfStateExpanded);
    obj.TrVisb = FlagSet(table, trfStateVisible);
    obj.TrCode = table.GetString(trwMSYOCODE);
    obj.TrKanri = table.GetString(trwKANRICODE);
    obj.TrNam = table.GetString(trwMSYONAME);
    obj.TrKika = table.GetString(trwMSYOKIKA);
    obj.TrTani = table.GetString(trwMSYOTANI);
    obj.TrSryInp = FlagSet(table, trfQuantityInput);
    // Kept as numbers and not reduced to true or false, as the copy and insert code compares TrStd
    // with 1 and stores TrSpc as it is.
    obj.TrStd = qint16(table.GetFlag(trfStandard));
    obj.TrSpc = qint16(table.GetFlag(trfSpecial));
    if (!obj.TrXml)
        obj.TrXml = std::make_unique<TXMLTag>();
    obj.TrXml->SetTagText(table.GetString(trwTREESANSIKI));
    obj.TrSekMrk = FlagSet(table, trfUnitPriceLinked);
    ParseTallyClasses(table.GetString(trwSYUKEITAIKUBN), table.GetString(trwKASETUKOUFLAG),
                      table.GetString(trwSYUKOUSYUCODE), obj.TrSyukei);
}

void InitLsObj(TLsObj &obj)
{
    obj = TLsObj{};
}

// Does not reset the object first; InitLsObj does that for an object that was in use before.
void LoadLsObjFromRow(TTblSLW &table, TLsObj &obj, const IFormulaServices &formula)
{
    obj.LsNo = table.GetInteger(slwSUMLISTNO);
    obj.LsOrder = table.GetInteger(slwSUMLISTORDER);
    obj.LsTyp = SheetKindFromCode(table.GetString(slwSUMLISTKUBN));
    obj.LsCon = table.GetSmallint(slwCONNECTFLAG);
    obj.LsMrk = quint8((FlagSet(table, slfOfficeMark) ? 1 : 0) |
                       (FlagSet(table, slfContractorMark) ? 2 : 0) |
                       (FlagSet(table, slfIncomplete) ? 4 : 0));
    obj.LsISlt = quint8(table.GetSmallint(slwSENTAKUSIGN));
    obj.LsWSlt = obj.LsISlt;
    obj.LsDone = obj.LsISlt;
    obj.LsKosn = FlagSet(table, slfRevised);
    obj.LsLock = FlagSet(table, slfLock);
    obj.LsNam = table.GetString(slwLISTNAME);
    obj.LsBlk = table.GetString(slwLISTSYBT);
    // With no document in the row, whatever ReadTpna would set keeps its earlier value.
    if (const TXMLTag *doc = table.GetXML(slwSUMLISTSANSIKI))
        formula.ReadTpna(obj, *doc);
    obj.LsLinkBlank = quint8(FlagSet(table, slfUnitPriceLinked) ? 1 : 0);
}

// Prepares a node for insertion: the source's sheets are not copied, and a list the target already
// has is kept with its contents. TrNo is carried over from the source.
void CopyTrObjForNew(const TTrObj &source, TTrObj &target)
{
    CopyPlainFields(source, target);
    if (!target.LsList)
        target.LsList = std::make_unique<TLsObjOwnList>();
    // Marks the place as not yet known; AddTreeNodeRecord later sets the real order from the
    // siblings.
    target.TrOrder = -1;
    // A copy of a standard node becomes an ordinary one and loses its special value with it; with
    // any other TrStd both values are carried over.
    if (source.TrStd == 1) {
        target.TrStd = 0;
        target.TrSpc = 0;
    }
}

// A full copy that the caller owns. Each sheet is duplicated in its original order, so the two
// nodes share no list entries; only the total is reset to zero.
std::unique_ptr<TTrObj> CopyTrObj(const TTrObj &source)
{
    auto copy = std::make_unique<TTrObj>();
    CopyPlainFields(source, *copy);
    copy->TrTotal = 0;
    copy->LsList = std::make_unique<TLsObjOwnList>();
    if (source.LsList)
        for (int i = 0; i < source.LsList->Count(); ++i)
            copy->LsList->Add(std::make_unique<TLsObj>(*(*source.LsList)[i]));
    return copy;
}

} // namespace zq
