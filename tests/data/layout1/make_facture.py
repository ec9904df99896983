#!/usr/bin/env python3
"""Writes facture-742.spl: a two-page layout "1" invoice as the dealer
management system prints it (CR LF line ends, a form feed between pages,
the number sign as the byte 0xF8). Run it again after changing a line."""


def at(*parts):
    """A line with each text starting at its 1-based column."""
    line = ""
    for column, text in parts:
        line = line.ljust(column - 1) + text
    return line


NUMBER_SIGN = "N\xf8"

lines = [
    # Page header: no "KORMELT", so layout "1".
    at((1, "GARAGE DU MAINE"), (60, "AGENT TORVANE")),
    at((1, "12 ROUTE DE LAVAL - 49000 ANGERS"), (60, "TEL 02 41 00 00 00")),
    at((1, "SIRET 123 456 789 00012")),
    "",
    # Header end: CR LF and 30 blanks; then the customer block in 41-140.
    " " * 30,
    at((41, "MONSIEUR JEAN MARTIN")),
    at((41, "12 RUE DES LILAS")),
    at((41, "RESIDENCE LES PINS")),
    at((41, "BATIMENT B")),
    at((41, "49100 ANGERS")),
    # Title line, telephones after "EUROS".
    at((1, "FACTURE " + NUMBER_SIGN + " 742/1 du 15/03/09"), (60, "EUROS"),
       (67, "06 12 34 56 78 / 02 41 11 22 33")),
    at((1, "NUMERO D'ORDRE : 58231 MECA/ANGERS"), (57, "JEAN.MARTIN@ORANGE.FR")),
    at((1, "NUMERO CLIENT  : 104233 " + NUMBER_SIGN + " TVA CLIENT : FR12345678901")),
    at((1, "NUMERO POLICE  : POL-778812")),
    at((1, "CONSEILLER SAV : DUPONT PIERRE")),
    at((70, "PAGE : 1")),
    at((1, "RENAULT CLIO III"), (20, "VF1BR1B0H12345678"), (40, "12/03/2006"),
       (52, "K9K 1.5 DCI"), (66, "AB-123-CD 12/03/09"), (89, "87 450"), (100, "VN")),
    at((8, "CLIO III 1.5 DCI 85 EXPRESSION"), (40, "GRIS PLATINE")),
    "",
    at((1, "REF"), (12, "DESIGNATION"), (60, "QTE"), (80, "MONTANT")),
    at((1, "MO01"), (12, "VIDANGE MOTEUR"), (60, "1.00"), (80, "45,00")),
    at((1, "7700500155"), (12, "FILTRE A HUILE"), (60, "1.00"), (80, "12,50")),
    # Second page: form feed, header line with its "PAGE :", an empty line,
    # then the vehicle and model lines again.
    "\f" + at((1, "GARAGE DU MAINE"), (70, "PAGE : 2")),
    "",
    at((1, "RENAULT CLIO III"), (20, "VF1BR1B0H12345678"), (40, "12/03/2006"),
       (52, "K9K 1.5 DCI"), (66, "AB-123-CD 12/03/09"), (89, "87 450"), (100, "VN")),
    at((8, "CLIO III 1.5 DCI 85 EXPRESSION"), (40, "GRIS PLATINE")),
    "",
    at((1, "7711238596"), (12, "HUILE MOTEUR 5W30"), (60, "4.50"), (80, "38,25")),
    "",
    at((1, "TOTAL DES PRESTATIONS"), (80, "45,00")),
    at((1, "TOTAL DES PIECES"), (80, "50,75")),
    at((1, "TOTAL HT"), (80, "95,75")),
    at((1, "TVA 19,6 %"), (80, "18,77")),
    at((1, "TOTAL TTC"), (80, "114,52")),
    at((1, "DATE D'ECHEANCE : 15/04/09")),
]

with open("facture-742.spl", "wb") as out:
    out.write("".join(line + "\r\n" for line in lines).encode("latin-1"))
