// One of two classes that share a name in two libraries; the guard must name both.
namespace zq {

class TTwin
{
public:
    virtual ~TTwin() = default;
    virtual int Value() const { return 1; }
};

int TwinAValue()
{
    TTwin *twin = new TTwin;
    const int value = twin->Value();
    delete twin;
    return value;
}

} // namespace zq
