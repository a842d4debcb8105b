#pragma once
// The C34 hand-over document: its element texts and number forms, the flat copy of the nested
// rows, the bulk premium rates of the installation and the saving of the finished document.
#include "foundation/ZQTypes.h"

#include <QString>
#include <optional>

namespace zq {

class TXMLNode;
class TXMLDoc;

// "0.000000": six decimals, half away from zero on the decimal value.
QString FormatQuantity6(Extended value);
// "0.########".
QString FormatNumber8(Extended value);
// The names code a node is handed over by: its original code when the design has a division
// and the node one, else its code composed with its sequence.
QString HandoverNodeCode(int level, const QString &division, const QString &originalCode,
                         const QString &code, const QString &sequence);
// The unit-price code a row is handed over by: its unit code when that holds the material code.
QString HandoverUnitCode(const QString &zairCode, const QString &taniCode);
// "L<level>_NAME"; levels of 5 and deeper all name "L6_NAME".
QString LevelNameTag(int level);
// False under a machine-operation parent or for a machine of first class "G".
bool UsesShiftedCorrections(const QString &parentCode, const QString &machineClass1);
// Corrections 2, 3 and 5 move by Delta and stay at 0 or above; the others stay as they are.
QString ShiftCorrectionValue(int number, const QString &text, int delta);
// "TANKA_CODE" of the row's parent element; "KIKAIKBN1" of the row.
QString ParentTankaCode(const TXMLNode *row);
QString FirstMachineClass(const TXMLNode *row);

// The text of Row's first child element Name; empty when it has none.
QString ElementText(const TXMLNode *row, const QString &name);
// Appends an element Name holding Text (an empty one when Text is).
TXMLNode *AddElement(TXMLNode *row, const QString &name, const QString &text);
// The same, left out when Text is empty.
void AddElementIfAny(TXMLNode *row, const QString &name, const QString &text);
// Gives the first element Name the text, or appends one.
TXMLNode *SetElement(TXMLNode *row, const QString &name, const QString &text);
void RemoveElement(TXMLNode *row, const QString &name);

// Moves the rows nested under Source flat under Dest in pre-order: a row of level 5 or deeper
// that is not picked up goes with its whole subtree, every row moved gets the next
// "DATA_ORDER" of Counter (which counts on from its value), and of a row's children only the
// other elements and texts that are not blank go with it.
void FlattenHandoverRows(TXMLNode *dest, TXMLNode *source, int &counter);

// The bulk premium rates of day/night divisions 1 and 2.
struct TPremiumRates
{
    Extended Rate1 = 6;
    Extended Rate2 = 50;
};
// From the text of [設定] 一括割増率 ("8", ",40"; none: the defaults); an empty position keeps
// its default, one without digits reads as 0.
TPremiumRates ParsePremiumRates(const std::optional<QString> &text);
TPremiumRates LoadPremiumRates(const QString &iniFileName);

// A document in the hand-over form: declared MS932 (what the estimating system reads back),
// two blanks per level, with its root made.
void PrepareHandoverDocument(TXMLDoc &doc);
// Saves the document over FileName only once it is whole: a file of that name stays as it was
// when writing fails, which raises the write message.
void SaveHandoverDocument(TXMLDoc &doc, const QString &fileName);

} // namespace zq
