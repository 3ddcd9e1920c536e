#include "location/location_file.h"

namespace trovela {

void LocationList::close() {
    m_file.reset();
    m_names.clear();
}

Result<std::vector<std::string>> LocationList::open(const std::filesystem::path&) {
    close();
    return Error{ErrorCode::OpenFailed};
}

Result<LocationCoordinates> LocationList::pick(std::int32_t) { return Error{ErrorCode::ReadFailed}; }

} // namespace trovela
