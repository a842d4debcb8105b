#pragma once
// A class of one header that two libraries both compile: one class, not two.
namespace zq {

class TShared
{
public:
    virtual ~TShared() = default;
    virtual int Value() const { return 3; }
};

} // namespace zq
