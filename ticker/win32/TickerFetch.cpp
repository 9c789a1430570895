#include "ticker/TickerFetch.h"

#include "ticker/download/TickerDownload.h"

namespace ticker {

// WinHTTP is part of the system and mapped by much else: the download runs in the program.
FetchResult FetchTickerFile(const FetchRequest& request) { return DownloadTickerFile(request); }

}  // namespace ticker
