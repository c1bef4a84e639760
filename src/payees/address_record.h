#pragma once
// The address routines of a payee: reading and saving the 14 texts of an address (one
// address book for all entities), the addressed-payee lists, and the map from an address
// text to its column in the List of Global Addresses.
#include <QString>

#include <array>

namespace mv {

using AddressFields = std::array<QString, 14>; // texts 1..14 as elements 0..13

struct ADRRec {
    qint32 Address_No = 0;
    AddressFields text;
};

// Empty texts when there is no such row (or no Address table).
void ReadAdrRec(qint32 addressNo, AddressFields& fields);
// Writes the texts and links the payee, in one transaction. A number of 0 (or less) stores a
// new address under a number no one else holds and gives it back. addressNo is the address the
// window showed the payee linked to: nothing is written, after one box, when another user
// deleted or merged the payee or linked it elsewhere meanwhile. With `shown` (the texts the
// window showed) only the texts typed are written, each refused when another user changed it
// meanwhile. Refused without the right to change addresses. True when stored.
bool SaveAdrRec(qint32& addressNo, qint32 payNo, const AddressFields& fields, const AddressFields* shown = nullptr);
// Refills AdrNoList and AdrPayNoList from the payees of the entity that have an address.
void LoadAdrPayLists();
// The list column of address text i (1..14); 0 after a message for any other index.
int ADRtxttoCol(int index);
// True when the current user may change addresses (right 228).
bool MayChangeAddresses();

} // namespace mv
