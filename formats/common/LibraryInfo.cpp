// The library-wide queries: pacemaker spike lists and the version.
#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"

const PacemakerInfo* GetPacemakerInfo(int32_t& count, bool beats) {
    const std::vector<PacemakerInfo>& list = PacemakerList(beats ? SpikeList::Beats : SpikeList::Rhythm);
    if (list.empty()) {
        count = 0;
        return nullptr;
    }
    count = static_cast<int32_t>(list.size());
    return list.data();
}

int32_t GetFileFormatLibVersion() { return 100; }
