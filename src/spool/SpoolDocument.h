// The record of one spool file: every field the stages fill, named after the
// SPL_DOCS column it feeds, and the working values of the pipeline. Created
// empty for each file and dropped when the file is done.
#pragma once

#include <string>

#include "spool/WorkingText.h"

namespace scan {

struct SpoolDocument {
  // Identity of the file and working values.
  std::string SpoolPath;
  std::string sFichier;
  std::string WholeText;
  WorkingText Working;     // WorkingText
  size_t HeaderEnd = 0;    // 1-based position of the CR opening the header end
  std::string TypeDMS;     // "1" or "2"
  bool ForAccount = false;
  std::string LeftColumnText;
  std::string Adresse3;
  std::string DocumentTitle;
  std::string DocumentNumberText;
  std::string MiddleAmount;
  bool KnownDocument = false;

  // Fields named after their SPL_DOCS columns.
  std::string sClient;
  std::string sAdresse1;
  std::string sAdresse2;
  std::string sCP;
  std::string sVille;
  std::string nOrdre;
  std::string sCategorie;
  std::string sAtelier;
  std::string email;
  std::string nClient;
  std::string nPolice;
  std::string nTVA;
  std::string sConseiller;
  std::string sType;
  std::string sMarque;
  std::string sMoteur;
  std::string MEC;
  std::string DateEntree;
  std::string sModele;
  std::string sCNIT;
  std::string sMemo;
  std::string sImmatriculation;
  std::string sChassis;
  std::string nTelephone1;
  std::string nTelephone2;
  std::string KMS;
  std::string HT;
  std::string TTC;
  std::string MtPrestations;
  std::string MtPieces;
  std::string TypeDocument;
  std::string DateDocument;
  std::string Site;
  std::string MLItems;
  std::string MLExcludeSoc;
  std::string idClient;
  std::string idVehVantel;
  int vCheckImmat = 0;
  int vCheckChassis = 0;
  int vCheckIdentite = 0;
  int vCheckCPVille = 0;
  int vCheckTelDom = 0;
  int vCheckMobile = 0;
  int vCheckEmail = 0;
};

}  // namespace scan
