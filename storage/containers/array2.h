#pragma once
// Array2<T>: a matrix of trivially copyable values whose rows are separate
// blocks (a row table of row pointers). Element (i, j) is the j-th element of
// row i. New elements are uninitialised unless an operation says otherwise;
// "zero" means all bits zero (0 and 0.0 for numbers and records of numbers).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <class T>
class Array2 {
    static_assert(std::is_trivially_copyable_v<T>,
                  "matrix elements are copied bytewise: use a trivially copyable type");

public:
    Array2() = default;
    Array2(uint32_t rows, uint32_t columns) { SetSize(rows, columns); }
    Array2(const Array2& other) { CopyFrom(other); }
    Array2& operator=(const Array2& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    ~Array2() { SetSize(0, 0); }

    uint32_t Rows() const { return rowCount_; }
    uint32_t Columns() const { return columnCount_; }

    T& operator()(uint32_t i, uint32_t j) { return rows_[i][j]; }
    const T& operator()(uint32_t i, uint32_t j) const { return rows_[i][j]; }
    T* Row(uint32_t i) { return rows_[i]; }
    const T* Row(uint32_t i) const { return rows_[i]; }
    const T& GetElem(uint32_t i, uint32_t j) const { return rows_[i][j]; }
    void SetElem(uint32_t i, uint32_t j, const T& value) { rows_[i][j] = value; }

    // Dropped rows are freed, the last first; new rows get storage for the
    // current column count; then every row takes the new column count. Values
    // present before and after keep their values.
    void SetSize(uint32_t rows, uint32_t columns) {
        if (rows != rowCount_) {
            if (rows < rowCount_) {
                for (uint32_t i = rowCount_; i-- > rows;) std::free(rows_[i]);
                rowCount_ = rows;
            }
            rows_ = static_cast<T**>(ReallocOrThrow(rows_, rows, sizeof(T*)));
            for (uint32_t i = rowCount_; i < rows; ++i) {
                rows_[i] = nullptr; // the table holds only valid rows if the next line throws
                rowCount_ = i + 1;
                rows_[i] = static_cast<T*>(ReallocOrThrow(nullptr, columnCount_, sizeof(T)));
            }
            rowCount_ = rows;
        }
        if (columns != columnCount_) {
            for (uint32_t i = 0; i < rowCount_; ++i)
                rows_[i] = static_cast<T*>(ReallocOrThrow(rows_[i], columns, sizeof(T)));
            columnCount_ = columns;
        }
    }

    // Takes the other's size, then copies it row by row.
    void CopyFrom(const Array2& other) {
        if (this == &other) return;
        SetSize(other.rowCount_, other.columnCount_);
        for (uint32_t i = 0; i < rowCount_; ++i)
            if (columnCount_)
                std::memcpy(static_cast<void*>(rows_[i]), other.rows_[i], size_t(columnCount_) * sizeof(T));
    }

    void SetZero() {
        for (uint32_t i = 0; i < rowCount_; ++i) ZeroRange(rows_[i], 0, columnCount_);
    }

    // A zero row at index; an index at or beyond the row count appends.
    void InsertRow(uint32_t index) {
        if (index > rowCount_) index = rowCount_;
        T* row = static_cast<T*>(ReallocOrThrow(nullptr, columnCount_, sizeof(T)));
        ZeroRange(row, 0, columnCount_);
        T** table = static_cast<T**>(std::realloc(rows_, (size_t(rowCount_) + 1) * sizeof(T*)));
        if (!table) {
            std::free(row);
            throw std::bad_alloc();
        }
        rows_ = table;
        std::memmove(rows_ + index + 1, rows_ + index, size_t(rowCount_ - index) * sizeof(T*));
        rows_[index] = row;
        ++rowCount_;
    }

    // Frees row index and moves the later rows up; nothing beyond the count.
    void RemoveRow(uint32_t index) {
        if (index >= rowCount_) return;
        std::free(rows_[index]);
        std::memmove(rows_ + index, rows_ + index + 1, size_t(rowCount_ - index - 1) * sizeof(T*));
        --rowCount_;
        if (rowCount_ == 0) {
            std::free(rows_);
            rows_ = nullptr;
        }
    }

    // Every row grows by one zero element; nothing without rows.
    void AddColumn() {
        if (rowCount_ == 0) return;
        SetSize(rowCount_, columnCount_ + 1);
        for (uint32_t i = 0; i < rowCount_; ++i) ZeroRange(rows_[i], columnCount_ - 1, columnCount_);
    }

    // A zero column at index (the later columns move right); an index at or
    // beyond the column count appends; nothing without rows.
    void InsertColumn(uint32_t index) {
        if (rowCount_ == 0) return;
        uint32_t old = columnCount_;
        AddColumn();
        if (index >= old) return;
        for (uint32_t i = 0; i < rowCount_; ++i) {
            std::memmove(static_cast<void*>(rows_[i] + index + 1), rows_[i] + index,
                         size_t(old - index) * sizeof(T));
            ZeroRange(rows_[i], index, index + 1);
        }
    }

    // Removes column index from every row; nothing beyond the column count.
    void RemoveColumn(uint32_t index) {
        if (index >= columnCount_) return;
        for (uint32_t i = 0; i < rowCount_; ++i)
            std::memmove(static_cast<void*>(rows_[i] + index), rows_[i] + index + 1,
                         size_t(columnCount_ - index - 1) * sizeof(T));
        SetSize(rowCount_, columnCount_ - 1);
    }

private:
    // realloc of n items; 0 frees and gives null; failure throws.
    static void* ReallocOrThrow(void* p, uint32_t n, size_t size) {
        if (n == 0) {
            std::free(p);
            return nullptr;
        }
        void* q = std::realloc(p, size_t(n) * size);
        if (!q) throw std::bad_alloc();
        return q;
    }

    static void ZeroRange(T* row, uint32_t from, uint32_t to) {
        if (to > from) std::memset(static_cast<void*>(row + from), 0, size_t(to - from) * sizeof(T));
    }

    T** rows_ = nullptr;
    uint32_t rowCount_ = 0;
    uint32_t columnCount_ = 0;
};
