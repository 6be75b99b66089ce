#pragma once
// A small caption-less notice over a dialog, for the progress texts of the
// handheld commands when no notice window is handed in.

#include "app/imports/HandheldTransfer.h"

class QWidget;

// Shows each text over the owner; an empty text hides it.
NoticeSink MakeNoticeLabel(QWidget* owner);
