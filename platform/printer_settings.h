#pragma once

// The values of the program's printer object as plain data: which printer, and the settings the
// print dialog hands back. The numbers are the codes the programs store and compare (paper 9 =
// A4, orientation 2 = landscape ...); printer.cpp turns them into Qt's settings.

#include <QString>

namespace plat {

// Orientation codes.
enum PrinterOrientationCode : int { vbPRORPortrait = 1, vbPRORLandscape = 2 };
// Paper codes the printer accepts.
enum PrinterPaperCode : int {
    vbPRPSLetter = 1,
    vbPRPSLegal = 5,
    vbPRPSExecutive = 7,
    vbPRPSA3 = 8,
    vbPRPSA4 = 9,
    vbPRPSA5 = 11,
    vbPRPSB4 = 12,
    vbPRPSB5 = 13,
    vbPRPSEnv10 = 20,
    vbPRPSEnvDL = 27,
    vbPRPSEnvC5 = 28
};
// Duplex codes: one-sided, turned on the long edge (vertical), on the short edge.
enum PrinterDuplexCode : int { vbPRDPSimplex = 1, vbPRDPVertical = 2, vbPRDPHorizontal = 3 };
// Colour modes.
enum PrinterColorCode : int { vbPRCMMonochrome = 1, vbPRCMColor = 2 };
// Print quality: these negative codes, or a positive resolution in dots per inch.
enum PrinterQualityCode : int {
    vbPRPQDraft = -1,
    vbPRPQLow = -2,
    vbPRPQMedium = -3,
    vbPRPQHigh = -4
};
// Paper bins: 1 upper (or the only one) .. 11 large capacity, 14 cassette, 15 form source.
enum PrinterBinCode : int { vbPRBNUpper = 1, vbPRBNManual = 4, vbPRBNAuto = 7 };

// One installed printer as the list of printers names it.
struct PrinterIdentity {
    QString deviceName;
    QString driverName;
    QString port;
    bool operator==(const PrinterIdentity&) const = default;
};

// The printer object's settings. Only codes the printer accepts are ever stored in it (see the
// setters of VbPrinter).
struct PrinterSettings {
    PrinterIdentity printer;
    int orientation = vbPRORPortrait;
    int paperSize = vbPRPSA4;
    int duplex = vbPRDPSimplex;
    int copies = 1;
    int printQuality = vbPRPQHigh;
    int colorMode = vbPRCMColor;
    int paperBin = vbPRBNAuto;
    bool operator==(const PrinterSettings&) const = default;
};

// Whether the printer takes each value (the setters refuse the others and keep the old one).
bool validOrientation(int code);
bool validPaperSize(int code);
bool validDuplex(int code);
bool validCopies(int copies);
bool validPrintQuality(int code);
bool validColorMode(int code);
bool validPaperBin(int code);

} // namespace plat
