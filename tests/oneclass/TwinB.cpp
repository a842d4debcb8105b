// The other class of the name, with members of its own.
#include <string>

namespace zq {

class TTwin
{
public:
    virtual ~TTwin() = default;
    virtual int Value() const { return int(Name.size()); }
    std::string Name = "twin";
};

int TwinBValue()
{
    TTwin *twin = new TTwin;
    const int value = twin->Value();
    delete twin;
    return value;
}

} // namespace zq
