#pragma once

/// Decides, edge by edge, whether a KVFadingScrollView fades its content out.
class KVFadingScrollViewDelegate
{
public:
    virtual ~KVFadingScrollViewDelegate() = default;
    virtual bool shouldFadeLeadingEdge() = 0;
    virtual bool shouldFadeTrailingEdge() = 0;
};
