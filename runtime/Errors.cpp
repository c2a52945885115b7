/*
 * Maps error numbers to the runtime's Japanese descriptions and builds RuntimeError values from a
 * number alone or from a number with a given text.
 */
#include "runtime/Errors.h"

#include <utility>

namespace krv {

const char* ErrorDescription(int32_t number) noexcept {
  switch (number) {
    case err::kInvalidArgument: return "プロシージャの呼び出し、または引数が不正です。";
    case err::kOverflow: return "オーバーフローしました。";
    case err::kOutOfMemory: return "メモリが不足しています。";
    case err::kSubscript: return "インデックスが有効範囲にありません。";
    case err::kDivisionByZero: return "0 で除算しました。";
    case err::kTypeMismatch: return "型が一致しません。";
    case err::kObjectNotSet:
      return "オブジェクト変数または With ブロック変数が設定されていません。";
    case err::kInvalidNull: return "Null の使い方が不正です。";
    case err::kCannotCreateObject: return "ActiveX コンポーネントはオブジェクトを作成できません。";
    case err::kHost: return "アプリケーション定義またはオブジェクト定義のエラーです。";
    // kHost and every unknown number share the generic application-defined text.
    default: return "アプリケーション定義またはオブジェクト定義のエラーです。";
  }
}

// The text from ErrorDescription is copied into the string member when the error is built.
RuntimeError::RuntimeError(int32_t number) : number_(number), description_(ErrorDescription(number)) {}

RuntimeError::RuntimeError(int32_t number, std::string description)
    : number_(number), description_(std::move(description)) {}

}  // namespace krv
