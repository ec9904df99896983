/*
 * Looks the printed plate and chassis number up in tVehiclesVantel, then compares the printed
 * customer with tClients, and leaves its results in the document. The vehicle steps come first
 * because they set idClient, which becomes the key of the customer queries. When no vehicle was
 * found, the name and postcode codes stay 0 and the contacts are searched by their own value. Each
 * query is followed by CloseSelection, whether or not it gave a row.
 */
#include "store/VehicleChecks.h"

#include "common/Text.h"

namespace scan {
namespace {

// The client condition uses the key as a number. A key that is no number
// (a vehicle row with a Null idClient gives an empty one) is bound as Null,
// which equals no row.
SqlValue ClientKey(const std::string& idClient) {
  const auto key = ReadDecimal(idClient);
  return key ? SqlValue::Number(*key) : SqlValue::Null();
}

// 1 when the surname (postcode) occurs and the first name (town) too, 2 for
// the surname alone, 0 otherwise or without a row.
int PositionsCode(DocumentStore& store, const std::string& sql, const std::string& printedA,
                  const std::string& printedB, const SqlValue& key, const char* a,
                  const char* b) {
  int code = 0;
  if (store.Select(sql, {SqlValue::Text(printedA), SqlValue::Text(printedB), key})) {
    const long long first = store.FieldInteger(a);
    const long long second = store.FieldInteger(b);
    // Instr gives a 1-based position, or 0 for no match. Positions 1 and 8 give code 1, 1 and 0
    // give 2, and 0 and 8 give 0: the second part alone counts for nothing.
    code = first == 0 ? 0 : second != 0 ? 1 : 2;
  }
  store.CloseSelection();
  return code;
}

// The references tie each row to the document's own fields, so writing code through a row sets the
// check code; a row must not outlive the document.
struct Contact {
  const std::string& printed;
  const char* column;
  const char* flag;
  int& code;
};

}  // namespace

void CheckVehicleAndCustomer(SpoolDocument& doc, DocumentStore& store) {
  // "0" marks a key not found yet; the chassis step below tests for it before filling a key.
  doc.idClient = "0";
  doc.idVehVantel = "0";
  doc.vCheckImmat = doc.vCheckChassis = doc.vCheckIdentite = doc.vCheckCPVille = 0;
  doc.vCheckTelDom = doc.vCheckMobile = doc.vCheckEmail = 0;

  const SqlValue registration = SqlValue::Text(doc.sImmatriculation);
  const SqlValue chassis = SqlValue::Text(doc.sChassis);

  if (store.Select("SELECT idClient, idtVO, DblImmat, DblChassis FROM tVehiclesVantel"
                   " WHERE Immatriculation = ? COLLATE NOCASE AND Chassis = ? COLLATE NOCASE",
                   {registration, chassis})) {
    // A row with either flag filled gives no keys here. With DblChassis alone filled, the plate
    // code is 1 and the chassis code stays 0 until the chassis query below.
    const bool sharedImmat = !store.FieldText("DblImmat").empty();
    const bool sharedChassis = !store.FieldText("DblChassis").empty();
    doc.vCheckImmat = sharedImmat ? 3 : 1;
    if (!sharedImmat && !sharedChassis) {
      doc.vCheckChassis = 1;
      doc.idClient = store.FieldText("idClient");
      doc.idVehVantel = store.FieldText("idtVO");
    }
    store.CloseSelection();
  } else {
    store.CloseSelection();
    if (store.Select("SELECT idClient, idtVO, DblImmat FROM tVehiclesVantel"
                     " WHERE Immatriculation = ? COLLATE NOCASE",
                     {registration})) {
      if (store.FieldText("DblImmat").empty()) {
        doc.vCheckImmat = 2;
        doc.idClient = store.FieldText("idClient");
        doc.idVehVantel = store.FieldText("idtVO");
      } else {
        doc.vCheckImmat = 3;
      }
    }
    store.CloseSelection();
  }

  if (doc.vCheckChassis != 1) {
    if (store.Select("SELECT idClient, idtVO, DblChassis FROM tVehiclesVantel"
                     " WHERE Chassis = ? COLLATE NOCASE",
                     {chassis})) {
      if (store.FieldText("DblChassis").empty()) {
        doc.vCheckChassis = 2;
        // The plate's keys win: one found there is kept, and the chassis row fills those still
        // "0".
        if (doc.idClient == "0") doc.idClient = store.FieldText("idClient");
        if (doc.idVehVantel == "0") doc.idVehVantel = store.FieldText("idtVO");
      } else {
        doc.vCheckChassis = 3;
      }
    }
    store.CloseSelection();
  }

  const bool vehicleFound = doc.vCheckImmat != 0 || doc.vCheckChassis != 0;
  // Built after both vehicle steps, since either may set idClient.
  const SqlValue key = ClientKey(doc.idClient);

  if (vehicleFound) {
    doc.vCheckIdentite = PositionsCode(
        store, "SELECT Instr(?, CliNom) AS vN, Instr(?, CliPrenom) AS vP FROM tClients WHERE idClient = ?",
        doc.sClient, doc.sClient, key, "vN", "vP");
    doc.vCheckCPVille = PositionsCode(
        store, "SELECT Instr(?, CliCP) AS vCP, Instr(?, CliVille) AS vV FROM tClients WHERE idClient = ?",
        doc.sCP, doc.sVille, key, "vCP", "vV");
  }

  const Contact contacts[] = {
      {doc.nTelephone1, "CliTelDom", "DblTelDom", doc.vCheckTelDom},
      {doc.nTelephone2, "CliMobile", "DblMobile", doc.vCheckMobile},
      {doc.email, "CliEmail", "DblEmail", doc.vCheckEmail},
  };
  for (const Contact& c : contacts) {
    if (c.printed.empty()) continue;
    const std::string columns = std::string("SELECT ") + c.column + ", " + c.flag + " FROM tClients";
    // With a vehicle, the row is its customer's and may hold another value, which gives code 2.
    // Without one, the row was found by the value itself, and 2 is left for a difference in letter
    // case.
    const bool found =
        vehicleFound ? store.Select(columns + " WHERE idClient = ?", {key})
                     : store.Select(columns + " WHERE " + c.column + " = ? COLLATE NOCASE",
                                    {SqlValue::Text(c.printed)});
    if (found) {
      // The database's equality ignores letter case; the code wants the
      // very bytes printed.
      if (store.FieldText(c.column) == c.printed) {
        c.code = store.FieldText(c.flag).empty() ? 1 : 3;
      } else {
        c.code = 2;
      }
    }
    store.CloseSelection();
  }
}

}  // namespace scan
