#pragma once
// The report on paper: the printer's page, its drawing rectangle and the
// pages of one report drawn through QPrinter (CUPS, or a PDF file).

#include "app/print/ReportExport.h"

#include <QPrinter>

// The printer's printable area in 0.1 mm with the content area of its paper
// (A4 or JIS B5; any other paper gets the A4 area) centred on it.
PageGeometry PrinterPageGeometry(const QPrinter& printer);
// 13 for JIS B5, 9 for everything else.
int PrinterPaperCode(const QPrinter& printer);

// Prints the first page and, when the job has one, the template-beat page as
// one document named "Tavrin ECG report". False when the printer could not
// be started; nothing is printed then.
bool PrintReportPages(QPrinter& printer, ReportJob job);
