#pragma once
// Every setting of the workstation, one header per group.
#include "app/settings/AnalysisSettings.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/DisplaySettings.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/PatientSettings.h"
#include "app/settings/PrintSettings.h"
#include "app/settings/TransferSettings.h"
