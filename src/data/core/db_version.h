#pragma once
// The version of the suite's database, which the connection reads when it opens (the read is
// the typed readers' own, in field_readers.cpp).

namespace mv {

// VerNo of the DBVersion row (0 when there is none).
void ReadDBVersion(float& version);

} // namespace mv
